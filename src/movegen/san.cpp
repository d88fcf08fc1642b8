// Standard algebraic notation read and written against the legal move list.
#include "movegen/san.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "movegen/movegen.h"

namespace {

// The order must follow PieceType from KNIGHT on: read_pattern() adds a letter's index to KNIGHT,
// so 'R' at index 2 becomes KNIGHT + 2.
constexpr const char* PIECE_LETTERS = "NBRQK";

// Only the file is compared, so one test serves both colours; meaningful only for a castling move,
// whose target is the king's final square.
int wing_of(Move m) { return file_of(move_to(m)) == file_of(CASTLED_KING[KING_SIDE]) ? KING_SIDE : QUEEN_SIDE; }

// Whether c is one of the letters of `set`; never the string's end.
bool one_of(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }

// Must be asked before the move is played. En passant lands on an empty square, and in Chess960
// the castling king may land where its own rook stands, so the board alone would mislead for both.
bool is_capture(const Board& b, Move m) {
  return move_kind(m) == EN_PASSANT || (move_kind(m) != CASTLING && b.piece_on[move_to(m)] != NO_PIECE);
}

// What a move's text asks for, all but the target optional.
struct SanPattern {
  // Stays PAWN when the text has no piece letter, as pawn moves are written without one.
  PieceType piece = PAWN;
  Square to = NO_SQUARE;
  int from_file = -1, from_rank = -1;
  PieceType promotion = NO_PIECE;
};

bool fits(const Board& b, Move m, const SanPattern& p) {
  const Square from = move_from(m);
  if (move_kind(m) == CASTLING || b.piece_on[from] != p.piece || move_to(m) != p.to) return false;
  if ((p.from_file >= 0 && file_of(from) != p.from_file) || (p.from_rank >= 0 && rank_of(from) != p.from_rank))
    return false;
  // A promotion must name its piece: a bare "e8" fits none of the four promotions, and "e4=Q" fits
  // no ordinary move.
  return move_kind(m) == PROMOTION ? promotion_type(m) == p.promotion : p.promotion == NO_PIECE;
}

// Reads the text without its suffixes into `p`; false when it is no move.
bool read_pattern(std::string_view text, SanPattern& p) {
  // Case matters here: "Bxc3" is a bishop move, while "bxc3" falls through to a pawn from the
  // b-file.
  if (!text.empty() && one_of(PIECE_LETTERS, text.front())) {
    p.piece = PieceType(KNIGHT + (std::strchr(PIECE_LETTERS, text.front()) - PIECE_LETTERS));
    text.remove_prefix(1);
  }
  if (p.piece == PAWN && !text.empty() && one_of("NBRQ", text.back())) {
    p.promotion = PieceType(KNIGHT + (std::strchr(PIECE_LETTERS, text.back()) - PIECE_LETTERS));
    text.remove_suffix(1);
    if (!text.empty() && text.back() == '=') text.remove_suffix(1);
  }
  // The target is taken from the end, so whatever remains before it is disambiguation: "Nbd7"
  // leaves "b" once 'N' and "d7" are gone.
  if (text.size() < 2 || !is_file(text[text.size() - 2]) || !is_rank(text.back())) return false;
  p.to = make_square(text[text.size() - 2] - 'a', text.back() - '1');
  text.remove_suffix(2);
  if (!text.empty() && (text.back() == 'x' || text.back() == ':' || text.back() == '-')) text.remove_suffix(1);
  if (!text.empty() && is_file(text.front())) {
    p.from_file = text.front() - 'a';
    text.remove_prefix(1);
  }
  if (!text.empty() && is_rank(text.front())) {
    p.from_rank = text.front() - '1';
    text.remove_prefix(1);
  }
  return text.empty();
}

}  // namespace

std::string move_to_san(Board& b, Move m) {
  std::string san;
  Move list[MAX_MOVES];
  const Move* const end = gen_moves(b, list);
  const Square from = move_from(m), to = move_to(m);
  const PieceType piece = b.piece_on[from];
  if (move_kind(m) == CASTLING) {
    san = wing_of(m) == KING_SIDE ? "O-O" : "O-O-O";
  } else if (piece == PAWN) {
    // A pawn capture always names its file, which already tells two pawns capturing on one square
    // apart, so pawns need no search for rivals.
    if (is_capture(b, m)) san = {char('a' + file_of(from)), 'x'};
    san += square_to_text(to);
    if (move_kind(m) == PROMOTION) san += {'=', piece_letters[WHITE][promotion_type(m)]};
  } else {
    san = piece_letters[WHITE][piece];
    // Rivals come from the legal list, so a pinned piece that could otherwise reach the square
    // forces no disambiguation.
    bool rivals = false, same_file = false, same_rank = false;
    for (const Move* other = list; other != end; ++other) {
      const Square rival = move_from(*other);
      if (*other == m || move_kind(*other) == CASTLING || move_to(*other) != to || b.piece_on[rival] != piece)
        continue;
      rivals = true;
      same_file |= file_of(rival) == file_of(from);
      same_rank |= rank_of(rival) == rank_of(from);
    }
    // Rooks on a1 and a5 going to a3 share a file but no rank, giving "R1a3". A queen on h4 with
    // rivals on e4 and h1 shares both, giving "Qh4e1".
    if (rivals && (!same_file || same_rank)) san += char('a' + file_of(from));
    if (rivals && same_file) san += char('1' + rank_of(from));
    if (is_capture(b, m)) san += 'x';
    san += square_to_text(to);
  }
  assert(std::find(static_cast<const Move*>(list), end, m) != end);
  play(b, m);
  // After play() the opponent is to move, so checkers are those attacking its king, and no legal
  // reply means mate.
  if (b.st->checkers) san += count_moves(b) == 0 ? '#' : '+';
  undo(b);
  return san;
}

SanReading move_from_san(const Board& b, std::string_view text) {
  while (!text.empty() && one_of("+#!?", text.back())) text.remove_suffix(1);
  Move list[MAX_MOVES];
  const Move* const end = gen_moves(b, list);
  // ILLEGAL stands unless a move matches below.
  SanReading reading{0, SanProblem::ILLEGAL};

  const bool king_side = text == "O-O" || text == "0-0";
  if (king_side || text == "O-O-O" || text == "0-0-0") {
    for (const Move* m = list; m != end; ++m)
      if (move_kind(*m) == CASTLING && wing_of(*m) == (king_side ? KING_SIDE : QUEEN_SIDE)) reading = {*m, SanProblem::NONE};
    return reading;
  }
  SanPattern pattern;
  if (!read_pattern(text, pattern)) return {0, SanProblem::UNREADABLE};
  for (const Move* m = list; m != end; ++m)
    if (fits(b, *m, pattern)) {
      // A move already stored means this is the second fit, so neither is returned.
      if (reading.move) return {0, SanProblem::AMBIGUOUS};
      reading = {*m, SanProblem::NONE};
    }
  return reading;
}

const char* san_problem_text(SanProblem problem) {
  switch (problem) {
    case SanProblem::NONE: return "a legal move";
    case SanProblem::UNREADABLE: return "is no move in algebraic notation";
    case SanProblem::ILLEGAL: return "is no legal move here";
    case SanProblem::AMBIGUOUS: return "fits more than one legal move";
  }
  return "";
}
