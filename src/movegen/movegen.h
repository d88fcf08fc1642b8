// Legal move generation and perft. Every generator writes legal moves of the
// side to move at `list`, which has room for MAX_MOVES, and returns the new
// end of the list; it may write a few moves past that end.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "board/board.h"

Move* gen_moves(const Board& b, Move* list);
// The number of moves gen_moves() would write.
int count_moves(const Board& b);
Move* gen_non_evasions(const Board& b, Move* list);
Move* gen_evasions(const Board& b, Move* list);
Move* gen_castling(const Board& b, Move* list);
Move* gen_piece_moves(const Board& b, Bitboard targets, Move* list, bool with_king);
Move* gen_pawn_moves(const Board& b, Bitboard targets, Move* list, bool with_underpromotions);
Move* gen_quiet_checks(const Board& b, Move* list);

// Asked now and then during a long count; true ends the count.
using PerftInterrupt = std::function<bool()>;

// Leaves `depth` (0 or more) plies below the position, printing the count of
// each root move. When `interrupted` says so, stops early with a partial count.
uint64_t perft(Board& b, int depth, const PerftInterrupt& interrupted = {});

// A position, a depth and the leaf count it must have there.
struct PerftCheck {
  const char* fen;
  int depth;
  uint64_t leaves;
};

// Runs perft on each position, printing its count next to the expected one,
// then a verdict and the speed; true when every count is right.
bool run_perft_checks(std::span<const PerftCheck> checks);
// The checks of the "perft" batch mode: five well-known positions.
bool perft_self_test();
