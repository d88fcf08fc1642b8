// Legal move generation and perft. Every generator writes legal moves of the
// side to move at `list`, which has room for MAX_MOVES, and returns the new
// end of the list; it may write a few moves past that end.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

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

// A move of the root position and the leaves below it.
struct RootMoveLeaves {
  Move move;
  uint64_t leaves;
};

struct PerftCount {
  // The depth counted: the one asked for, or less where the stack has no room.
  int depth;
  // All leaves; after an interruption, those counted until then.
  uint64_t leaves;
  // Each root move counted to its end, in the order generated; at depth 1
  // each with its one leaf.
  std::vector<RootMoveLeaves> root_moves;
};

// Leaves `depth` (0 or more) plies below the position. When `interrupted`
// says so, stops early with a partial count.
PerftCount perft(Board& b, int depth, const PerftInterrupt& interrupted = {});

// A position, a depth and the leaf count it must have there.
struct PerftCheck {
  const char* fen;
  int depth;
  uint64_t leaves;
};

struct PerftCheckResult {
  PerftCheck check;
  PerftCount count;
  bool right() const { return count.leaves == check.leaves; }
};

struct PerftChecksResult {
  std::vector<PerftCheckResult> positions;  // in the order of the checks
  uint64_t leaves;                          // counted over all positions
  int64_t microseconds;                     // taken by all of them
  size_t wrong() const;
  uint64_t leaves_per_second() const;
};

// Runs perft on each position, every one even after a wrong count.
PerftChecksResult run_perft_checks(std::span<const PerftCheck> checks);
// The checks of the "perft" batch mode: five well-known positions.
PerftChecksResult perft_self_test();
