// The command loop: one line at a time, dispatched on its first word.
#include "front/uci.h"

#include <iostream>
#include <sstream>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "front/go.h"
#include "front/input.h"
#include "front/options.h"
#include "front/poll.h"
#include "front/position.h"
#include "front/version.h"
#include "front/words.h"
#include "movegen/movegen.h"
#include "search/movesort.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

bool perft_interrupted() {
  poll_input();
  return stop_received || quit_received;
}

void perft_command(Board& b, std::istream& words) {
  int depth;
  if (!(words >> depth)) return;
  begin_command_input(false);
  const uint64_t leaves = perft(b, depth, perft_interrupted);
  if (stop_received || quit_received)
    std::cout << "info string perft stopped" << std::endl;
  else
    std::cout << leaves << std::endl;
}

void eval_command(const Board& b) {
  const int score = evaluate(b) - hanging_value(b, hanging_pieces(b)) + TEMPO;
  print_board(b) << "eval = " << score << std::endl;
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
  Board board;
  set_fen(board, START_FEN);
  EngineOptions options;

  std::string line;
  while (read_line(line)) {
    std::istringstream words(line);
    std::string command;
    if (!(words >> command)) continue;

    if (command == "uci") {
      print_uci_reply();
    } else if (command == "ucinewgame") {
      tt.clear();
      clear_refutations();
    } else if (command == "position") {
      position_command(board, words);
    } else if (command == "go") {
      go_command(board, options, words);
      if (quit_received) break;
    } else if (command == "isready") {
      size_table_to_hash(options);
      std::cout << "readyok" << std::endl;
    } else if (command == "setoption") {
      setoption_command(options, words);
    } else if (command == "eval") {
      eval_command(board);
    } else if (command == "perft") {
      perft_command(board, words);
      if (quit_received) break;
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
