// The command loop: one line at a time, dispatched on its first word.
#include "front/uci.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "front/engine.h"
#include "front/go.h"
#include "front/input.h"
#include "front/options.h"
#include "front/perft_text.h"
#include "front/poll.h"
#include "front/position.h"
#include "front/version.h"
#include "front/words.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace {

// A depth too large for any count to end is cut by perft() to what its stack
// holds. Only "stop" ends a count early: "quit" and the end of input wait.
void perft_command(Board& b, std::istream& words, LineReader& reader) {
  std::string word;
  words >> word;
  int64_t depth;
  if (!parse_int(word, depth) || depth < 0) {
    std::cout << "info string perft needs a depth of 0 or more" << (word.empty() ? "" : ", not '" + shown(word) + "'")
              << std::endl;
    return;
  }
  SearchSignals signals;
  CommandInput input(reader, OnQuit::FINISH);
  const PerftCount count = perft(b, int(std::min<int64_t>(depth, INT32_MAX)), [&] {
    input.poll(signals);
    return signals.stop.load();
  });
  print_root_moves(std::cout, b, count);
  if (signals.stop)
    std::cout << "info string perft stopped" << std::endl;
  else
    std::cout << count.leaves << std::endl;
}

void eval_command(const Board& b) {
  const auto pawns = std::make_unique<PawnCache>();
  const int score = adjusted_eval(b, evaluate(b, *pawns), hanging_pieces(b));
  print_board(std::cout, b) << "eval = " << score << std::endl;
}

// Debug output is not kept apart from the normal output, so the switch
// only needs reading.
void debug_command(std::istream& words) {
  std::string word;
  words >> word;
  if (word != "on" && word != "off")
    std::cout << "info string debug needs on or off, not '" << shown(word) << "'" << std::endl;
}

}  // namespace

void print_uci_reply() {
  std::cout << "id name " << ENGINE_ID << '\n' << "id author Merrowin\n";
  print_option_lines(std::cout, engine_options());
  std::cout << "uciok" << std::endl;
}

void uci_loop() {
  const auto engine = std::make_unique<Engine>();
  uci_loop(*engine);
}

void uci_loop(Engine& engine) {
  Board& board = engine.board;
  set_fen(board, START_FEN);

  LineReader input;
  std::string line;
  while (input.read_line(line)) {
    std::istringstream words(line);
    std::string command;
    if (!(words >> command)) continue;

    if (command == "uci") {
      print_uci_reply();
    } else if (command == "ucinewgame") {
      engine.table.clear();
      engine.threads.clear();
    } else if (command == "position") {
      position_command(board, words, engine.options.UCI_Chess960);
    } else if (command == "go") {
      if (!go_command(engine, words, input)) break;
    } else if (command == "isready") {
      apply_sizes(engine);
      std::cout << "readyok" << std::endl;
    } else if (command == "setoption") {
      setoption_command(engine, words);
    } else if (command == "eval") {
      eval_command(board);
    } else if (command == "perft") {
      perft_command(board, words, input);
    } else if (command == "quit") {
      break;
    } else if (command == "debug") {
      debug_command(words);
    } else if (command != "stop" && command != "ponderhit" && command != "register") {
      // "stop" and "ponderhit" may arrive just after a search has ended.
      std::cout << "info string unknown command '" << shown(command) << "'" << std::endl;
    }
  }
}
