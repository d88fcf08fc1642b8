// Perft: leaf counts at small depths, its output, and its limits.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board_checks.h"
#include "movegen/movegen.h"

namespace {

using board_checks::board_from;
using board_checks::Placement;
using board_checks::state_difference;

// perft prints its breakdown; the counts are what these tests look at.
uint64_t quiet_perft(Board& b, int depth) {
  testing::internal::CaptureStdout();
  const uint64_t leaves = perft(b, depth);
  testing::internal::GetCapturedStdout();
  return leaves;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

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
      EXPECT_EQ(quiet_perft(*b, int(depth)), c.leaves[depth - 1]) << c.fen << " depth " << depth;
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
      EXPECT_EQ(quiet_perft(*b, int(depth)), c.leaves[depth - 1]) << c.fen << " depth " << depth;
  }
}

TEST(Perft, LeavesTheBoardAsItFoundIt) {
  auto b = board_from("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  play(*b, make_move(E1, G1, CASTLING));
  const Placement before(*b);
  const GameState saved = *b->st;
  quiet_perft(*b, 3);
  EXPECT_TRUE(Placement(*b) == before);
  EXPECT_EQ(state_difference(*b->st, saved), "");
}

TEST(Perft, DepthZeroCountsTheEmptySequenceAndPrintsNoMove) {
  for (const char* fen : {START_FEN, "R6k/6pp/8/8/8/8/8/6K1 b - - 0 1"}) {  // moves, and mated
    auto b = board_from(fen);
    testing::internal::CaptureStdout();
    EXPECT_EQ(perft(*b, 0), 1u) << fen;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << fen;
  }
}

TEST(Perft, DepthOnePrintsTheMoves) {
  auto b = board_from(START_FEN);
  testing::internal::CaptureStdout();
  EXPECT_EQ(perft(*b, 1), 20u);
  const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front(), "b1a3");
  EXPECT_EQ(lines.back(), "h2h4");
}

TEST(Perft, DeeperPrintsEachRootMoveWithItsCount) {
  auto b = board_from(START_FEN);
  testing::internal::CaptureStdout();
  EXPECT_EQ(perft(*b, 2), 400u);
  const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front(), "b1a3\t20");
  EXPECT_EQ(lines[16], "e2e4\t20");

  b = board_from("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  testing::internal::CaptureStdout();
  EXPECT_EQ(perft(*b, 3), 97862u);
  const std::vector<std::string> kiwipete = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(kiwipete.size(), 48u);
  EXPECT_EQ(kiwipete[0], "e1g1\t2059");
  EXPECT_EQ(kiwipete[1], "e1c1\t1887");
}

TEST(Perft, PositionsWithoutMoves) {
  for (const char* fen : {"R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1",  // mated
                          "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {  // stalemated
    auto b = board_from(fen);
    for (int depth : {1, 2, 4}) {
      testing::internal::CaptureStdout();
      EXPECT_EQ(perft(*b, depth), 0u) << fen;
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << fen;
    }
  }
}

// Each ply below the root takes a state; perft never asks for more than the stack has left.
TEST(Perft, DepthIsLimitedByTheRoomOnTheStack) {
  auto b = board_from(START_FEN);
  const Move shuffle[4] = {make_move(G1, F3), make_move(G8, F6), make_move(F3, G1), make_move(F6, G8)};
  for (int ply = 0; ply < STATE_STACK_SIZE - 4; ++ply) play(*b, shuffle[ply % 4]);
  ASSERT_EQ(get_fen(*b), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 1020 511");
  EXPECT_EQ(quiet_perft(*b, 3), 8902u);
  EXPECT_EQ(quiet_perft(*b, 4), 197281u);
  EXPECT_EQ(quiet_perft(*b, 6), 197281u);
  EXPECT_EQ(b->st - b->states, STATE_STACK_SIZE - 4);

  for (int ply = 0; ply < 3; ++ply) play(*b, shuffle[ply % 4]);
  EXPECT_EQ(quiet_perft(*b, 3), 22u);  // full stack: only the moves are counted
}

struct SelfTestRun {
  bool passed;
  std::vector<std::string> lines;
};

SelfTestRun run_checks(const std::vector<PerftCheck>& checks) {
  testing::internal::CaptureStdout();
  const bool passed = run_perft_checks(checks);
  return {passed, lines_of(testing::internal::GetCapturedStdout())};
}

// Lines that are not a root move's count: the positions, totals, verdict and speed.
std::vector<std::string> summary_of(const std::vector<std::string>& lines) {
  std::vector<std::string> summary;
  for (const std::string& line : lines)
    if (line.find('\t') == std::string::npos) summary.push_back(line);
  return summary;
}

const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

TEST(PerftChecks, EveryPositionIsReportedAndAWrongCountFailsTheVerdict) {
  struct Case {
    std::vector<PerftCheck> checks;
    bool passes;
    std::vector<std::string> summary;
  };
  const Case cases[] = {
      {{{START_FEN, 2, 400}, {KIWIPETE, 2, 2039}},
       true,
       {START_FEN, "total 400, expected 400: ok", KIWIPETE, "total 2039, expected 2039: ok",
        "perft: all 2 positions correct"}},
      // A wrong count on the first position: the second is still counted.
      {{{START_FEN, 2, 401}, {KIWIPETE, 2, 2039}},
       false,
       {START_FEN, "total 400, expected 401: WRONG", KIWIPETE, "total 2039, expected 2039: ok",
        "perft: 1 of 2 positions wrong"}},
      {{{START_FEN, 2, 400}, {KIWIPETE, 2, 0}, {START_FEN, 3, 8903}},
       false,
       {START_FEN, "total 400, expected 400: ok", KIWIPETE, "total 2039, expected 0: WRONG", START_FEN,
        "total 8902, expected 8903: WRONG", "perft: 2 of 3 positions wrong"}},
  };
  for (const Case& c : cases) {
    const SelfTestRun run = run_checks(c.checks);
    EXPECT_EQ(run.passed, c.passes) << c.summary.back();
    std::vector<std::string> summary = summary_of(run.lines);
    ASSERT_FALSE(summary.empty());
    EXPECT_EQ(summary.back().rfind("speed: ", 0), 0u) << summary.back();
    EXPECT_TRUE(summary.back().ends_with(" leaf/sec")) << summary.back();
    summary.pop_back();
    EXPECT_EQ(summary, c.summary);
  }
}

TEST(PerftChecks, RootMovesArePrintedBetweenThePositionAndItsTotal) {
  const SelfTestRun run = run_checks({{START_FEN, 2, 400}});
  ASSERT_EQ(run.lines.size(), 1u + 20 + 1 + 1 + 1);
  EXPECT_EQ(run.lines[0], START_FEN);
  EXPECT_EQ(run.lines[1], "b1a3\t20");
  EXPECT_EQ(run.lines[20], "h2h4\t20");
  EXPECT_EQ(run.lines[21], "total 400, expected 400: ok");
}

}  // namespace
