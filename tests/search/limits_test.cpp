// Time budgets from the clock.
#include "search/limits.h"

#include <gtest/gtest.h>

namespace {

struct BudgetCase {
  int32_t time, inc, movestogo, movetime;
  int32_t normal, extended;
};

TEST(AllocateTime, Budgets) {
  const BudgetCase cases[] = {
      {60000, 0, 0, 0, 2000, 3750},    // 60000/30 and 60000/16
      {10000, 0, 10, 0, 1000, 1666},   // 10000/10 and 10000/6
      {60000, 0, 1, 0, 59900, 59900},  // the 100 ms reserve caps both
      {50, 0, 0, 0, 1, 1},             // a nearly empty clock
      {0, 1000, 0, 0, 1, 1},           // an increment alone
      {30000, 500, 0, 0, 1500, 2375},
      {0, 0, 0, 500, 500, 500},
      {60000, 1000, 0, 500, 500, 500},  // a fixed time wins over the clock
      {0, 0, 0, 0, 0, 0},               // no clock: no time limit
      {-5, 0, 0, 0, 0, 0},
  };
  for (const BudgetCase& c : cases) {
    SearchLimits limits;
    limits.time = c.time;
    limits.inc = c.inc;
    limits.movestogo = c.movestogo;
    limits.movetime = c.movetime;
    const TimeBudget budget = allocate_time(limits, 0);
    EXPECT_EQ(budget.normal, c.normal) << c.time << " " << c.inc << " " << c.movestogo << " " << c.movetime;
    EXPECT_EQ(budget.extended, c.extended) << c.time << " " << c.inc << " " << c.movestogo << " " << c.movetime;
  }
}

TEST(AllocateTime, MoveOverheadComesOffTheClockAndTheMove) {
  const struct {
    int32_t time, inc, movetime, overhead;
    int32_t normal, extended;
  } cases[] = {
      {60000, 0, 0, 0, 2000, 3750},        // no overhead: the budgets as ever
      {60000, 0, 0, 100, 1896, 3643},      // 59900/30 - 100 and 59900/16 - 100
      {1000, 10, 0, 100, 1, 1},            // a fast game: never below 1 ms
      {0, 0, 500, 100, 400, 400},          // a fixed time loses it too
      {0, 0, 50, 100, 1, 1},
      {200, 0, 0, 5000, 1, 1},             // more overhead than clock
  };
  for (const auto& c : cases) {
    SearchLimits limits;
    limits.time = c.time;
    limits.inc = c.inc;
    limits.movetime = c.movetime;
    const TimeBudget budget = allocate_time(limits, c.overhead);
    EXPECT_EQ(budget.normal, c.normal) << c.time << " " << c.movetime << " " << c.overhead;
    EXPECT_EQ(budget.extended, c.extended) << c.time << " " << c.movetime << " " << c.overhead;
  }
}

// An iteration gets the longer budget after its best move changed, and a
// clock's budget is halved when the best move wins material; a movetime is
// the GUI's to spend whole, and no limit stays none.
TEST(AllocateTime, TheLimitOfAnIteration) {
  const struct {
    int32_t time, movetime;
    bool changed, capture;
    int32_t limit;
  } cases[] = {
      {60000, 0, false, false, 2000}, {60000, 0, true, false, 3750}, {60000, 0, false, true, 1000},
      {60000, 0, true, true, 1875},   {0, 10000, false, true, 10000}, {0, 10000, true, true, 10000},
      {50, 0, false, true, 1},        {0, 0, true, true, 0},
  };
  for (const auto& c : cases) {
    SearchLimits limits;
    limits.time = c.time;
    limits.movetime = c.movetime;
    EXPECT_EQ(allocate_time(limits, 0).for_iteration(c.changed, c.capture), c.limit)
        << c.time << " " << c.movetime << " " << c.changed << " " << c.capture;
  }
}

}  // namespace
