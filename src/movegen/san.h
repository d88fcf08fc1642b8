// Standard algebraic notation (SAN), the move text of game scores, read and
// written here beside the move generator: legality, disambiguation and mate
// all come from the legal move list, which the board layer may not see.
#pragma once

#include <string>
#include <string_view>

#include "board/board.h"

// The standard's form: the piece letter, the shortest disambiguation that
// tells the move apart (the file, else the rank, else both), `x` for a
// capture, `=Q` for a promotion, `O-O` and `O-O-O` for castling (in Chess960
// too), then `+` for check or `#` for mate. `m` must be legal; the Board is
// left as it was found.
std::string move_to_san(Board& b, Move m);

// Why a text names no move of the position.
enum class SanProblem {
  NONE,
  UNREADABLE,  // not a move in algebraic notation
  ILLEGAL,     // a move, but no legal move of this position
  AMBIGUOUS,   // more than one legal move fits it
};

struct SanReading {
  Move move = 0;  // the legal move, when the problem is NONE
  SanProblem problem = SanProblem::NONE;
};

// Reads a move as real game scores write it: castling with letter O or digit
// 0, the check and mate signs and `!`/`?` suffixes whether right or not,
// more disambiguation than needed (up to the full square), `=Q` or `Q` for a
// promotion, with or without the `x` of a capture.
SanReading move_from_san(const Board& b, std::string_view text);

// What a SanProblem means, in a few words after the move's text.
const char* san_problem_text(SanProblem problem);
