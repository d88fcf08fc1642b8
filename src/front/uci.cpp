// The command loop: one line at a time, dispatched on its first word.
#include "front/uci.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "board/board.h"
#include "engine/engine.h"
#include "eval/eval.h"
#include "front/busy_input.h"
#include "front/eval_text.h"
#include "front/go.h"
#include "front/options.h"
#include "front/perft_text.h"
#include "front/position.h"
#include "front/session.h"
#include "front/version.h"
#include "front/words.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace {

// A depth too large for any count to end is cut by perft() to what its stack
// holds. "stop" ends a count early, and so do "quit" and the end of input, for
// nobody is left to stop it; a count of fewer than five plies never looks and
// always ends. False when the program is to end.
bool perft_command(UciSession& session, std::istream& words) {
  std::string word;
  words >> word;
  int64_t depth;
  if (!parse_int(word, depth) || depth < 0) {
    std::cout << "info string perft needs a depth of 0 or more" << (word.empty() ? "" : ", not '" + shown(word) + "'")
              << std::endl;
    return true;
  }
  BusyInput input(session.reader, session.out);
  bool stopped = false, quit = false;
  const PerftCount count = session.engine.perft(int(std::min<int64_t>(depth, INT32_MAX)), [&] {
    std::string line;
    while (!stopped && session.reader.try_read_line(line)) {
      const BusyAction action = input.handle(line);
      quit = action == BusyAction::QUIT;
      stopped = quit || action == BusyAction::STOP;
    }
    stopped |= session.reader.closed();
    return stopped;
  });
  print_root_moves(std::cout, session.engine.position(), count);
  if (stopped)
    std::cout << "info string perft stopped" << std::endl;
  else
    std::cout << count.leaves << std::endl;
  return !quit;
}

void eval_command(const Board& b) {
  const auto pawns = std::make_unique<PawnCache>();
  const int score = adjusted_eval(b, evaluate(b, *pawns), hanging_pieces(b));
  print_eval_terms(print_board(std::cout, b), b, explain_evaluation(b));
  std::cout << "eval = " << score << std::endl;
}

// Debug output is not kept apart from the normal output, so the switch
// only needs reading.
void debug_command(std::istream& words) {
  std::string word;
  // With no word after "debug" the string stays empty and gets the same message as a wrong one.
  words >> word;
  if (word != "on" && word != "off")
    std::cout << "info string debug needs on or off, not '" << shown(word) << "'" << std::endl;
}

// Reads the input while the search runs, until it has answered: false when
// the program is to end with it. At the end of input a search that its limits
// end runs on, and one that waits for "stop" stops: the kept lines then run.
bool follow_search(UciSession& session) {
  BusyInput input(session.reader, session.out);
  bool quit = false;
  std::string line;
  for (Waited waited; !quit && (waited = session.reader.wait_for_line(line, session.search_answered)) != Waited::WOKEN;) {
    if (waited == Waited::ENDED) {
      if (!session.search_has_limit || session.pondering) session.engine.stop();
      break;
    }
    const BusyAction action = input.handle(line);
    if (action == BusyAction::STOP) session.engine.stop();
    if (action == BusyAction::PONDERHIT) {
      session.engine.ponderhit();
      session.pondering = false;
    }
    quit = action == BusyAction::QUIT;
  }
  if (quit) session.engine.stop();
  session.engine.wait();
  session.searching = false;
  return !quit;
}

// Runs one command; false when it ends the program.
bool run_command(UciSession& session, const std::string& line) {
  Engine& engine = session.engine;
  std::istringstream words(line);
  std::string command;
  if (!(words >> command)) return true;

  if (command == "uci") {
    print_uci_reply();
  } else if (command == "ucinewgame") {
    engine.new_game();
  } else if (command == "position") {
    position_command(engine, words);
  } else if (command == "go") {
    go_command(session, words);
  } else if (command == "isready") {
    apply_sizes(session);
    std::cout << "readyok" << std::endl;
  } else if (command == "setoption") {
    setoption_command(session, words);
  } else if (command == "eval") {
    eval_command(engine.position());
  } else if (command == "perft") {
    return perft_command(session, words);
  } else if (command == "quit") {
    return false;
  } else if (command == "debug") {
    debug_command(words);
  } else if (command != "stop" && command != "ponderhit" && command != "register") {
    // "stop" and "ponderhit" may arrive just after a search has ended.
    std::cout << "info string unknown command '" << shown(command) << "'" << std::endl;
  }
  return true;
}

}  // namespace

UciSession::UciSession(Engine& engine, UciOutput& out, int input)
    : engine(engine), out(out), reader(out, input), info(out, engine.position(), search_answered) {
  engine.configure(options);
  engine.set_position(START_FEN);
}

void print_uci_reply() {
  std::cout << "id name " << ENGINE_ID << '\n' << "id author Merrowin\n";
  print_option_lines(std::cout, engine_options());
  // Comes last because a UCI GUI takes "uciok" as the end of the option list; std::endl also
  // flushes the reply.
  std::cout << "uciok" << std::endl;
}

void uci_loop() {
  const auto engine = std::make_unique<Engine>();
  uci_loop(*engine);
}

void uci_loop(Engine& engine) {
  UciOutput out(std::cout);
  UciSession session(engine, out);
  std::string line;
  while (session.searching ? follow_search(session) : session.reader.read_line(line) && run_command(session, line)) {
  }
}
