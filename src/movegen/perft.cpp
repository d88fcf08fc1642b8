// Perft: leaf counts of the legal move tree, and the self-test built on them.
#include <algorithm>
#include <cassert>
#include <chrono>

#include "movegen/movegen.h"

namespace {

// Only subtrees at least this deep look at the interruption: each holds
// thousands of leaves, so the look costs nothing measurable, and short counts
// run to their end.
constexpr int INTERRUPT_DEPTH = 4;

// Bulk counting: the last ply is the number of moves, none played or written.
uint64_t count_leaves(Board& b, int depth, const PerftInterrupt& interrupted) {
  if (depth <= 1) return uint64_t(count_moves(b));
  if (depth >= INTERRUPT_DEPTH && interrupted && interrupted()) return 0;
  Move list[MAX_MOVES];
  Move* const end = gen_moves(b, list);
  uint64_t leaves = 0;
  for (const Move* m = list; m != end; ++m) {
    play(b, *m);
    leaves += count_leaves(b, depth - 1, interrupted);
    undo(b);
  }
  return leaves;
}

constexpr PerftCheck SELF_TEST[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5, 193690690},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 7, 178633661},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 6, 706045033},
    {"rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6", 5, 70202861},
};

}  // namespace

PerftCount perft(Board& b, int depth, const PerftInterrupt& interrupted) {
  assert(depth >= 0);
  // The empty sequence is the one leaf at depth 0.
  if (depth == 0) return {0, 1, {}};
  // Every ply but the last pushes a state: never more than the stack holds.
  const int room = int(&b.states[STATE_STACK_SIZE - 1] - b.st);
  depth = std::min(depth, room + 1);

  Move list[MAX_MOVES];
  Move* const end = gen_moves(b, list);
  PerftCount count{depth, 0, {}};
  count.root_moves.reserve(size_t(end - list));
  if (depth <= 1) {
    for (const Move* m = list; m != end; ++m) count.root_moves.push_back({*m, 1});
    count.leaves = uint64_t(end - list);
    return count;
  }
  for (const Move* m = list; m != end; ++m) {
    play(b, *m);
    const uint64_t leaves = count_leaves(b, depth - 1, interrupted);
    undo(b);
    count.leaves += leaves;
    if (interrupted && depth - 1 >= INTERRUPT_DEPTH && interrupted()) break;
    count.root_moves.push_back({*m, leaves});
  }
  return count;
}

size_t PerftChecksResult::wrong() const {
  return size_t(std::count_if(positions.begin(), positions.end(), [](const PerftCheckResult& p) { return !p.right(); }));
}

uint64_t PerftChecksResult::leaves_per_second() const {
  return uint64_t(double(leaves) * 1e6 / double(std::max<int64_t>(microseconds, 1)));
}

PerftChecksResult run_perft_checks(std::span<const PerftCheck> checks) {
  const auto start = std::chrono::steady_clock::now();
  PerftChecksResult result{{}, 0, 0};
  Board b;
  for (const PerftCheck& check : checks) {
    set_fen(b, check.fen);
    result.positions.push_back({check, perft(b, check.depth)});
    result.leaves += result.positions.back().count.leaves;
  }
  result.microseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  return result;
}

PerftChecksResult perft_self_test() { return run_perft_checks(SELF_TEST); }
