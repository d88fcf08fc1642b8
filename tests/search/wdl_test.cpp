// The win/draw/loss model: three permille shares that sum to 1000, swap under
// a colour flip, follow the score, and are certain for mates and tablebase
// results.
#include "search/wdl.h"

#include <gtest/gtest.h>

#include "board/board.h"
#include "search/score.h"

namespace {

// Checks win_draw_loss over a grid of scores and material counts, then wdl_material, which gets
// such a count from a board. The sweeps stay within 3000 either side of zero, and mate and
// tablebase scores have their own test with exact results. Each material value here runs through
// all three score tests; 78 is also the count expected for the start position.
constexpr int MATERIALS[] = {0, 4, 10, 24, 40, 58, 78, 120};

TEST(WinDrawLoss, SumsTo1000AndSwapsUnderAColourFlip) {
  for (const int material : MATERIALS)
    for (int score = -3000; score <= 3000; score += 7) {
      const WinDrawLoss us = win_draw_loss(score, material), them = win_draw_loss(-score, material);
      EXPECT_EQ(us.win + us.draw + us.loss, 1000) << score << " " << material;
      EXPECT_GE(us.win, 0);
      EXPECT_GE(us.draw, 0);
      EXPECT_GE(us.loss, 0);
      EXPECT_EQ(us.win, them.loss) << score << " " << material;
      EXPECT_EQ(us.draw, them.draw) << score << " " << material;
    }
}

TEST(WinDrawLoss, TheWinsGrowAndTheLossesFallWithTheScore) {
  for (const int material : MATERIALS) {
    WinDrawLoss last = win_draw_loss(-3000, material);
    for (int score = -2999; score <= 3000; ++score) {
      const WinDrawLoss now = win_draw_loss(score, material);
      // Equality must be allowed: 6001 scores share at most 1001 whole permille values, so
      // neighbours often tie.
      EXPECT_GE(now.win, last.win) << score << " " << material;
      EXPECT_LE(now.loss, last.loss) << score << " " << material;
      last = now;
    }
    const WinDrawLoss level = win_draw_loss(0, material);
    EXPECT_EQ(level.win, level.loss) << material;
    EXPECT_GT(win_draw_loss(1000, material).win, 900) << material;
  }
}

TEST(WinDrawLoss, MatesAndTablebaseResultsAreCertain) {
  for (const int material : MATERIALS) {
    EXPECT_EQ(win_draw_loss(MATE_SCORE - 5, material), CERTAIN_WIN);
    EXPECT_EQ(win_draw_loss(TB_WIN_SCORE - 40, material), CERTAIN_WIN);
    // TB_RANGE itself must already count as certain, so the bound is inclusive on both sides.
    EXPECT_EQ(win_draw_loss(TB_RANGE, material), CERTAIN_WIN);
    EXPECT_EQ(win_draw_loss(-TB_RANGE, material), CERTAIN_LOSS);
    EXPECT_EQ(win_draw_loss(4 - MATE_SCORE, material), CERTAIN_LOSS);
  }
}

TEST(WinDrawLoss, MaterialCountsPiecesNotKings) {
  const struct {
    const char* fen;
    // Both colours add up: rook 5, knight 3, queen 9 and the black pawn 1 give 18.
    int material;
  } cases[] = {{START_FEN, 78}, {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0}, {"4k3/p7/8/8/8/8/8/RN2K2Q w - - 0 1", 18}};
  for (const auto& c : cases) {
    Board b;
    set_fen(b, c.fen);
    EXPECT_EQ(wdl_material(b), c.material) << c.fen;
  }
}

}  // namespace
