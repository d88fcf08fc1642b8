// Start-position perft, so the suite is never empty while the rest is written.
#include <gtest/gtest.h>

#include "movegen/movegen.h"

TEST(PerftSmoke, StartPositionDepthThree) {
  Board b;
  set_fen(b, START_FEN);
  testing::internal::CaptureStdout();
  EXPECT_EQ(perft(b, 3), 8902u);
  testing::internal::GetCapturedStdout();
}
