// libFuzzer driver: arbitrary bytes as the standard input of the command loop.
// Commands that would legitimately run for long are bounded first: every "go"
// gets a small node budget, perft a small depth, a thread count is set to
// three, and the options that size memory or lengthen searches are left out.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "engine/engine.h"
#include "front/output.h"
#include "front/start_up.h"
#include "front/uci.h"
#include "front/words.h"

namespace {

constexpr const char* GO_BUDGET = "go nodes 300";
constexpr const char* FUZZ_THREADS = "setoption name Threads value 3";
// Every run starts a fresh engine: a small table keeps its set-up cheap.
constexpr const char* SMALL_TABLE = "setoption name Hash value 1\n";
constexpr int MAX_PERFT_DEPTH = 2;
// What one write into a fresh pipe always takes without blocking.
constexpr size_t MAX_FUZZ_INPUT = 1 << 16;

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

std::string bounded_line(const std::string& line) {
  const std::string command = first_word(line);
  if (command == "go") {
    // Our budget comes first; a later "nodes" keyword is taken out, so its
    // number is skipped as an unknown word.
    std::istringstream words(line);
    std::string word, bounded = GO_BUDGET;
    words >> word;
    while (words >> word)
      if (word != "nodes") bounded += ' ' + word;
    return bounded;
  }
  if (command == "perft") {
    std::istringstream words(line);
    std::string word;
    int depth;
    words >> word;
    if (words >> depth && depth > MAX_PERFT_DEPTH) return "perft " + std::to_string(MAX_PERFT_DEPTH);
    return line;
  }
  if (command == "setoption") {
    // Option names are matched in any case.
    std::string lower = line;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Threads meet the tables and each other, at a count that keeps runs fast.
    if (lower.find("thread") != std::string::npos) return FUZZ_THREADS;
    for (const char* costly : {"hash", "limit"})
      if (lower.find(costly) != std::string::npos) return "";
  }
  return line;
}

std::string bounded_input(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), std::min(size, MAX_FUZZ_INPUT)), bounded = SMALL_TABLE;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    bounded += bounded_line(text.substr(start, end - start)) + '\n';
    start = end + 1;
  }
  return bounded;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  build_tables();
  static NullBuffer null_buffer;
  std::cout.rdbuf(&null_buffer);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = bounded_input(data, size);
  int ends[2];
  if (pipe(ends) != 0) return 0;
  fcntl(ends[1], F_SETPIPE_SZ, int(MAX_FUZZ_INPUT) * 4);
  const ssize_t written = write(ends[1], input.data(), input.size());
  close(ends[1]);
  if (written >= 0) {
    dup2(ends[0], 0);
    // One engine for every input, as a GUI keeps one: building one costs more
    // than most inputs take. The loop sets the default options and the start
    // position, and the input starts a new game.
    static Engine engine;
    engine.new_game();
    UciOutput out(std::cout);
    uci_loop(engine, out);
  }
  close(ends[0]);
  return 0;
}
