// The "position" command: FEN or the start position, then the moves played.
#include "front/position.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>

#include "front/words.h"
#include "movegen/movegen.h"

namespace {

// Pieces beyond the starting set must come from promoted pawns.
bool reachable_material(const Board& b, Color c) {
  // Indexed by PieceType, pawns first. Three queens count as two promotions, so six pawns beside
  // them pass (6 + 2 = 8) and seven do not.
  constexpr int START_COUNT[5] = {8, 2, 2, 2, 1};
  int promoted = 0;
  for (PieceType t = KNIGHT; t <= QUEEN; ++t)
    promoted += std::max(0, popcount(pieces(b, c, t)) - START_COUNT[t]);
  const int pawns = popcount(pieces(b, c, PAWN));
  return popcount(b.by_color[c]) <= 16 && pawns + promoted <= START_COUNT[PAWN];
}

}  // namespace

const char* position_problem(const Board& b) {
  // Comes first because the check test below looks up king_sq, which needs a king on each side.
  if (popcount(pieces(b, WHITE, KING)) != 1 || popcount(pieces(b, BLACK, KING)) != 1)
    return "each side needs exactly one king";
  if (b.by_type[PAWN] & (rank_bb(0) | rank_bb(7))) return "a pawn stands on the first or last rank";
  if (!reachable_material(b, WHITE) || !reachable_material(b, BLACK)) return "more pieces than a game can have";
  // Kings side by side would let either one be taken.
  if (calc_checkers(b, b.turn ^ 1) || (king_attacks[b.king_sq[WHITE]] & pieces(b, BLACK, KING)))
    return "the side not to move is in check";
  return nullptr;
}

Move move_from_text(const Board& b, const std::string& word) {
  if (word.size() != 4 && word.size() != 5) return 0;
  std::string text = word;
  // Only the promotion letter is lowered; the squares must match the generated text exactly.
  if (text.size() == 5) text[4] = char(std::tolower(static_cast<unsigned char>(text[4])));
  Move list[MAX_MOVES];
  Move* const end = gen_moves(b, list);
  // Comparing with the text of each generated move settles legality and supplies the move's flags,
  // with no parsing of squares.
  const Move* found = std::find_if(list, end, [&](Move m) { return move_to_text(b, m) == text; });
  return found != end ? *found : 0;
}

void position_command(Board& b, std::istream& words, bool chess960) {
  std::string word, fen;
  if (!(words >> word)) return;
  if (word == "startpos") {
    fen = START_FEN;
    words >> word;  // stands where "moves" belongs; not examined
  } else if (word == "fen") {
    while (words >> word && word != "moves") fen += word + ' ';
    // The FEN is tried on a separate board, so a refusal leaves the caller's position as it was.
    auto trial = std::make_unique<Board>();
    set_fen(*trial, fen, chess960);
    if (const char* problem = position_problem(*trial)) {
      std::cout << "info string position refused: " << problem << std::endl;
      return;
    }
  } else {
    return;
  }

  // Both forms arrive here with the stream just past the word "moves", if it was there, so what
  // remains is read as moves.
  set_fen(b, fen, chess960);
  while (words >> word) {
    const Move m = move_from_text(b, word);
    // The moves already played stay on the board; only this word and those after it are dropped.
    if (!m) {
      std::cout << "info string illegal move " << shown(word) << ", the moves after it are ignored" << std::endl;
      return;
    }
    play(b, m);
    trim_history(b);
  }
}
