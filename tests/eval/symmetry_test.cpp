// Colour symmetry: a position and its mirror image (ranks reflected, colours
// and side to move swapped) evaluate exactly alike. Positions come from random
// walks, so every term meets many configurations.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "movegen/movegen.h"
#include "probe.h"

namespace {

constexpr const char* WALK_STARTS[] = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
    "2b1k3/pp3p2/8/8/8/8/PP3P2/2B1K3 w - - 0 1",  // opposite bishops
    "8/8/4k3/8/2P5/8/3K4/8 w - - 0 1",          // king and pawn
    "k7/8/8/P7/3B4/2K5/8/8 w - - 0 1",          // rook pawn and bishop
    "8/8/4k3/8/8/2B5/8/K1N5 b - - 0 1",         // bishop and knight
    "6k1/5ppp/8/8/8/8/r4PPP/1R4K1 w - - 0 1",   // rook ending
};
constexpr int WALKS_PER_START = 4;
constexpr int WALK_LENGTH = 24;

struct Mirror {
  std::unique_ptr<Board> board = std::make_unique<Board>();
  explicit Mirror(const Board& b) { set_fen(*board, mirror_fen(get_fen(b))); }
};

TEST(Symmetry, MirroredPositionsEvaluateAlike) {
  std::mt19937 rng(20240617);
  auto b = std::make_unique<Board>();
  int positions = 0;
  for (const char* start : WALK_STARTS) {
    for (int walk = 0; walk < WALKS_PER_START; ++walk) {
      set_fen(*b, start);
      for (int ply = 0; ply < WALK_LENGTH; ++ply) {
        const Mirror mirror(*b);
        const std::string fen = get_fen(*b);
        ASSERT_EQ(mirror_fen(get_fen(*mirror.board)), fen);
        EXPECT_EQ(evaluate(*b, test_pawns()), evaluate(*mirror.board, test_pawns())) << fen;
        EXPECT_EQ(hanging_value(*b, hanging_pieces(*b)), hanging_value(*mirror.board, hanging_pieces(*mirror.board)))
            << fen;
        ++positions;

        Move list[MAX_MOVES];
        Move* const end = gen_moves(*b, list);
        if (end == list) break;
        play(*b, list[rng() % (end - list)]);
      }
    }
  }
  EXPECT_GT(positions, 600);
}

TEST(Symmetry, PawnCacheHitsAndMissesAgree) {
  std::mt19937 rng(7);
  auto b = std::make_unique<Board>();
  for (const char* start : WALK_STARTS) {
    set_fen(*b, start);
    for (int ply = 0; ply < WALK_LENGTH; ++ply) {
      const int first = evaluate(*b, test_pawns());
      test_pawns().entry(*b) = {};
      EXPECT_EQ(evaluate(*b, test_pawns()), first) << get_fen(*b);  // recomputed after a miss
      EXPECT_EQ(evaluate(*b, test_pawns()), first) << get_fen(*b);  // and read back on a hit

      Move list[MAX_MOVES];
      Move* const end = gen_moves(*b, list);
      if (end == list) break;
      play(*b, list[rng() % (end - list)]);
    }
  }
}

}  // namespace
