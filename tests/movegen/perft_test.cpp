// Perft: leaf counts at small depths, the counts of the root moves, and its limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_checks.h"
#include "movegen/movegen.h"

namespace {

using board_checks::board_from;
using board_checks::Placement;
using board_checks::state_difference;

const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

struct PerftCase {
  const char* fen;
  std::vector<uint64_t> leaves;  // depth 1, 2, ...
};

// Deeper counts belong to the self-test and the benchmark.
const PerftCase PERFT_CASES[] = {
    // The self-test positions.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {48, 2039, 97862}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624}},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467, 422333}},
    {"rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6", {42, 1352, 53392}},
    // The most moves a legal position has.
    {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", {218, 99, 19073}},
    // En passant: pinned on the rank, uncovering a diagonal check, answering checks.
    {"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", {6, 136, 863, 20471}},
    {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", {18, 92, 1670, 10138, 185429}},
    {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", {15, 126, 1928, 13931, 206379}},
    // Castling: giving check, prevented, both sides at once.
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", {15, 66, 1198, 6399, 120330}},
    {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", {16, 71, 1286, 7418, 141077}},
    {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", {26, 1141, 27826}},
    {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", {44, 1494, 50509}},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {26, 568, 13744, 314346}},
    // Promotion: out of check, under-promotion, both sides.
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", {11, 133, 1442, 19174}},
    {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", {9, 40, 472, 2661, 38983}},
    {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", {6, 27, 273, 1329, 18135}},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", {24, 496, 9483, 182838}},
    // Near stalemate and near mate.
    {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", {2, 6, 13, 63, 382, 2217}},
    {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", {10, 25, 268, 926, 10857, 43261}},
    {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", {37, 183, 6559, 23527}},
    {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", {29, 165, 5160, 31961}},
};

TEST(Perft, CountsAtSmallDepths) {
  for (const PerftCase& c : PERFT_CASES) {
    auto b = board_from(c.fen);
    for (size_t depth = 1; depth <= c.leaves.size(); ++depth)
      EXPECT_EQ(perft(*b, int(depth)).leaves, c.leaves[depth - 1]) << c.fen << " depth " << depth;
  }
}

// Chess960, counted against another engine by tools/chess960_perft.sh.
const PerftCase CHESS960_PERFT_CASES[] = {
    // Start positions: the king on g between its rooks, in X-FEN; on b, in
    // Shredder-FEN; on c; and different back ranks, where White's king and
    // rook may swap squares at once.
    {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", {20, 400, 9006, 201143}},
    {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1", {20, 400, 9006, 201143}},
    {"nrkbbnrq/pppppppp/8/8/8/8/PPPPPPPP/NRKBBNRQ w KQkq - 0 1", {19, 361, 7752, 165094}},
    {"rkqnbbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN w GAha - 0 1", {20, 400, 8978, 200992}},
    // Castling at the root: the king onto its rook's square, the rook staying.
    {"2rk1r2/pppbqppp/2n2n2/4p3/4P3/2N2N2/PPPBQPPP/2RK1R2 w KQkq - 0 1", {37, 1360, 51370}},
    {"1r2kr2/pppbqppp/2n2n2/4p3/4P3/2N2N2/PPPBQPPP/1R2KR2 w KQkq - 0 1", {36, 1292, 48814}},
    // The king staying where it is; Black's king on b8.
    {"1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1RK4R w KQkq - 0 1", {24, 576, 13542, 317768}},
    {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R b KQkq - 0 1", {24, 576, 13518, 317199}},
    // A rook of the other side behind the castling rook: the king's
    // destination is attacked once the rook has left, whether the king moves or not.
    {"4k3/8/8/8/8/8/8/rR1K3R w KQ - 0 1", {18, 201, 4683, 67994}},
    {"4k3/8/8/8/8/8/8/qRK4R w KQ - 0 1", {16, 265, 5087, 106265}},
    {"Rr1k3r/8/8/8/8/8/8/4K3 b kq - 0 1", {18, 201, 4683, 67994}},
    // Rights with an inner rook, and rooks taking each other's castling rooks.
    {"r1k4r/8/8/8/8/8/8/RR2K1RR w GBkq - 0 1", {38, 725, 27171}},
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", {25, 525, 12297, 272627}},
    // The castled rook giving check from f1.
    {"5k2/8/8/8/8/8/8/1KR5 w K - 0 1", {17, 74, 1319, 7468}},
    // A standard position counts the same with Chess960 castling.
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},
};

TEST(Perft, Chess960CountsAtSmallDepths) {
  for (const PerftCase& c : CHESS960_PERFT_CASES) {
    auto b = board_from(c.fen, true);
    for (size_t depth = 1; depth <= c.leaves.size(); ++depth)
      EXPECT_EQ(perft(*b, int(depth)).leaves, c.leaves[depth - 1]) << c.fen << " depth " << depth;
  }
}

TEST(Perft, LeavesTheBoardAsItFoundIt) {
  auto b = board_from("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  play(*b, make_move(E1, G1, CASTLING));
  const Placement before(*b);
  const GameState saved = *b->st;
  perft(*b, 3);
  EXPECT_TRUE(Placement(*b) == before);
  EXPECT_EQ(state_difference(*b->st, saved), "");
}

// The moves are made by the code under test: these look at a few of them.
TEST(Perft, RootMovesInTheOrderGeneratedWithTheirCounts) {
  const struct {
    const char* fen;
    int depth;
    uint64_t leaves;
    size_t root_moves;
    std::vector<RootMoveLeaves> first;
  } cases[] = {
      {START_FEN, 1, 20, 20, {{make_move(B1, A3), 1}, {make_move(B1, C3), 1}}},
      {START_FEN, 2, 400, 20, {{make_move(B1, A3), 20}, {make_move(B1, C3), 20}}},
      {KIWIPETE, 3, 97862, 48, {{make_move(E1, G1, CASTLING), 2059}, {make_move(E1, C1, CASTLING), 1887}}},
      // The empty sequence is the one leaf at depth 0, with no move.
      {START_FEN, 0, 1, 0, {}},
      {"R6k/6pp/8/8/8/8/8/6K1 b - - 0 1", 0, 1, 0, {}},  // mated
      {"R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1", 1, 0, 0, {}},
      {"R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1", 4, 0, 0, {}},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2, 0, 0, {}},  // stalemated
  };
  for (const auto& c : cases) {
    auto b = board_from(c.fen);
    const PerftCount count = perft(*b, c.depth);
    EXPECT_EQ(count.depth, c.depth) << c.fen;
    EXPECT_EQ(count.leaves, c.leaves) << c.fen << " depth " << c.depth;
    ASSERT_EQ(count.root_moves.size(), c.root_moves) << c.fen << " depth " << c.depth;
    uint64_t sum = 0;
    for (size_t i = 0; i < count.root_moves.size(); ++i) {
      sum += count.root_moves[i].leaves;
      if (i < c.first.size()) {
        EXPECT_EQ(count.root_moves[i].move, c.first[i].move) << c.fen << " move " << i;
        EXPECT_EQ(count.root_moves[i].leaves, c.first[i].leaves) << c.fen << " move " << i;
      }
    }
    if (c.depth > 0) {
      EXPECT_EQ(sum, c.leaves) << c.fen << " depth " << c.depth;
    }
  }
}

// An interrupted count keeps the root moves it finished, each with its whole
// count, and a total that falls short.
TEST(Perft, AnInterruptionKeepsTheRootMovesCountedToTheirEnd) {
  auto b = board_from(START_FEN);
  const PerftCount full = perft(*b, 5);
  int asked = 0;
  const PerftCount partial = perft(*b, 5, [&] { return ++asked > 6; });
  EXPECT_EQ(partial.depth, 5);
  ASSERT_GT(partial.root_moves.size(), 0u);
  ASSERT_LT(partial.root_moves.size(), full.root_moves.size());
  uint64_t finished = 0;
  for (size_t i = 0; i < partial.root_moves.size(); ++i) {
    EXPECT_EQ(partial.root_moves[i].move, full.root_moves[i].move) << i;
    EXPECT_EQ(partial.root_moves[i].leaves, full.root_moves[i].leaves) << i;
    finished += partial.root_moves[i].leaves;
  }
  EXPECT_GE(partial.leaves, finished);
  EXPECT_LT(partial.leaves, full.leaves);

  // Never interrupted: the whole count.
  const PerftCount uninterrupted = perft(*b, 5, [] { return false; });
  EXPECT_EQ(uninterrupted.leaves, 4865609u);
  EXPECT_EQ(uninterrupted.root_moves.size(), 20u);
}

// Each ply below the root takes a state; perft never asks for more than the stack has left.
TEST(Perft, DepthIsLimitedByTheRoomOnTheStack) {
  auto b = board_from(START_FEN);
  const Move shuffle[4] = {make_move(G1, F3), make_move(G8, F6), make_move(F3, G1), make_move(F6, G8)};
  for (int ply = 0; ply < STATE_STACK_SIZE - 4; ++ply) play(*b, shuffle[ply % 4]);
  ASSERT_EQ(get_fen(*b), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 1020 511");
  EXPECT_EQ(perft(*b, 3).leaves, 8902u);
  EXPECT_EQ(perft(*b, 4).leaves, 197281u);
  const PerftCount cut = perft(*b, 6);
  EXPECT_EQ(cut.leaves, 197281u);
  EXPECT_EQ(cut.depth, 4);
  EXPECT_EQ(b->st - b->states, STATE_STACK_SIZE - 4);

  for (int ply = 0; ply < 3; ++ply) play(*b, shuffle[ply % 4]);
  const PerftCount full_stack = perft(*b, 3);  // only the moves are counted
  EXPECT_EQ(full_stack.leaves, 22u);
  EXPECT_EQ(full_stack.depth, 1);
}

TEST(PerftChecks, EveryPositionIsCountedAndAWrongCountIsFound) {
  struct Case {
    std::vector<PerftCheck> checks;
    std::vector<uint64_t> counted;
    size_t wrong;
  };
  const Case cases[] = {
      {{{START_FEN, 2, 400}, {KIWIPETE, 2, 2039}}, {400, 2039}, 0},
      // A wrong count on the first position: the second is still counted.
      {{{START_FEN, 2, 401}, {KIWIPETE, 2, 2039}}, {400, 2039}, 1},
      {{{START_FEN, 2, 400}, {KIWIPETE, 2, 0}, {START_FEN, 3, 8903}}, {400, 2039, 8902}, 2},
  };
  for (const Case& c : cases) {
    const PerftChecksResult result = run_perft_checks(c.checks);
    EXPECT_EQ(result.wrong(), c.wrong) << c.checks.size() << " checks";
    ASSERT_EQ(result.positions.size(), c.checks.size());
    uint64_t total = 0;
    for (size_t i = 0; i < c.checks.size(); ++i) {
      const PerftCheckResult& position = result.positions[i];
      EXPECT_EQ(position.check.fen, c.checks[i].fen) << i;
      EXPECT_EQ(position.check.leaves, c.checks[i].leaves) << i;
      EXPECT_EQ(position.count.leaves, c.counted[i]) << i;
      EXPECT_EQ(position.right(), c.counted[i] == c.checks[i].leaves) << i;
      total += c.counted[i];
    }
    EXPECT_EQ(result.leaves, total);
    EXPECT_GT(result.leaves_per_second(), 0u);
  }
}

}  // namespace
