// Program entry: the command-line options and batch modes, or else the UCI command loop.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "front/annotate.h"
#include "front/bench.h"
#include "front/output.h"
#include "front/perft_text.h"
#include "front/start_up.h"
#include "front/uci.h"
#include "front/version.h"
#include "movegen/movegen.h"
#include "platform/platform.h"

namespace {

// The mode names and the perft exit status promised here are carried out by main(), so a change to
// one needs the other.
constexpr const char USAGE[] =
    "Usage: kelvarin [bench | perft | annotate [options] [FILE...] | --help | --version]\n"
    "\n"
    "Without an argument, Kelvarin speaks the UCI protocol on standard input and\n"
    "output: a chess GUI or a match manager starts it and sends it commands.\n"
    "\n"
    "  bench        search 20 fixed positions to depth 12, then print the signature\n"
    "               (the node total), the time and the nodes per second\n"
    "  perft        count the move trees of five positions against known totals;\n"
    "               exit status 1 when a count is wrong\n"
    "  annotate     analyse PGN games and write them annotated (annotate --help)\n"
    "  -h, --help   print this text\n"
    "  --version    print the name and version\n";

// Exit status for a command line that cannot be read, as shells and getopt use it.
constexpr int BAD_USAGE = 2;

// Writes to standard error, which keeps the complaint out of the output a GUI reads; main()
// returns the result as its exit status.
int refuse(const std::string& problem) {
  UciOutput err(std::cerr);
  err.line("kelvarin: " + problem + " (try --help)");
  return BAD_USAGE;
}

}  // namespace

int main(int argc, char* argv[]) {
  platform::use_binary_standard_streams();
  // Tested before the argument count, since annotate alone takes further words: "annotate a.pgn"
  // has argc 3 and would be refused below.
  if (argc >= 2 && std::string(argv[1]) == "annotate") {
    build_tables();
    return annotate_command(std::vector<std::string>(argv + 2, argv + argc), std::cin, std::cout, std::cerr);
  }
  if (argc > 2) return refuse("too many arguments");
  const std::string mode = argc == 2 ? argv[1] : "";
  UciOutput out(std::cout);
  if (mode == "--help" || mode == "-h") {
    out.lines(USAGE);
    return 0;
  }
  if (mode == "--version") {
    out.line(ENGINE_ID);
    return 0;
  }
  // Testing argc, not the mode's text, refuses an explicit empty argument, while no argument at
  // all, which also leaves the mode empty, passes.
  if (argc == 2 && mode != "bench" && mode != "perft") return refuse("unknown argument '" + mode + "'");

  // Help, version and refusals have returned by now, so they never wait for the tables.
  build_tables();

  if (mode == "bench") {
    run_bench(out);
    return 0;
  }
  if (mode == "perft") {
    const PerftChecksResult result = perft_self_test();
    // The report is gathered as text first because the printer wants a stream and `out` takes
    // strings.
    std::ostringstream text;
    print_perft_checks(text, result);
    out.lines(text.str());
    return result.wrong() == 0 ? 0 : 1;
  }
  // Reached only without an argument, as each accepted mode has returned above.
  uci_loop(out);
  return 0;
}
