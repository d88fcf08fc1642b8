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
#include "movegen/movegen.h"
#include "search/movesort.h"
#include "search/tt.h"

namespace {

void perft_command(Board& b, std::istream& words) {
  int depth;
  if (words >> depth) std::cout << perft(b, depth) << std::endl;
}

void eval_command(const Board& b) {
  const int score = evaluate(b) - hanging_value(b, hanging_pieces(b)) + 4;
  print_board(b) << "eval = " << score << std::endl;
}

}  // namespace

void print_uci_reply() {
  std::cout << "id name Kelvarin 4.3\n"
            << "id author Merrowin\n"
            << "option name Hash type spin default " << Hash << " min " << HASH_MIN << " max " << HASH_MAX << '\n'
            << "option name Clear Hash type button\n"
            << "option name Contempt type spin default " << Contempt << " min " << CONTEMPT_MIN << " max "
            << CONTEMPT_MAX << '\n'
            << "option name Ponder type check default " << Ponder << '\n'
            << "option name UCI_LimitStrength type check default " << UCI_LimitStrength << '\n'
            << "option name UCI_Elo type spin default " << UCI_Elo << " min " << ELO_MIN << " max " << ELO_MAX
            << '\n'
            << "uciok" << std::endl;
}

void uci_loop() {
  Board board;
  set_fen(board, START_FEN);
  std::cout << std::boolalpha;

  std::string line;
  while (read_line(line)) {
    std::istringstream words(line);
    words >> std::boolalpha;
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
      go_command(board, words);
      if (quit_received) break;
    } else if (command == "isready") {
      size_table_to_hash();
      std::cout << "readyok" << std::endl;
    } else if (command == "setoption") {
      setoption_command(words);
    } else if (command == "eval") {
      eval_command(board);
    } else if (command == "perft") {
      perft_command(board, words);
    } else if (command == "quit") {
      break;
    }
  }
}
