// The limits of "go" as the search gets them.
#include "front/go.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "board/board_checks.h"

namespace {

using board_checks::board_from;

// Huge and negative numbers come in range, so that no sum or product the
// search or the clock makes of them later overflows.
TEST(ReadLimits, NumbersComeInTheRangesTheSearchCanUse) {
  const struct {
    const char* words;
    int32_t time, inc, movestogo, movetime, depth, mate;
    uint64_t nodes;
  } cases[] = {
      {"wtime 99999999999 winc 99999999999 movestogo 99999999999 movetime 99999999999 depth 99999999999 "
       "nodes 99999999999999999999 mate 1073741824",
       INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, MAX_MATE_MOVES, uint64_t(INT64_MAX)},
      // A clock that has run out still limits the search, to the least budget;
      // the other limits below their least are not read, but for the depth.
      {"wtime -99999999999 winc -5 movestogo -1 movetime -3 depth -2147483649 nodes -1 mate -2147483649",
       1, -5, 0, 0, INT32_MIN, 0, 0},
      // A depth below 1 searches nothing, 0 as well, though 0 means no limit to the search.
      {"depth 0", 0, 0, 0, 0, -1, 0, 0},
      {"mate 3 depth 9 nodes 5000", 0, 0, 0, 0, 9, 3, 5000},
      {"mate 2147483647", 0, 0, 0, 0, 0, MAX_MATE_MOVES, 0},
      {"mate 69", 0, 0, 0, 0, 0, MAX_MATE_MOVES, 0},
      // The other side's clock is not this side's.
      {"btime 99999999999 binc 7 mate 68", 0, 0, 0, 0, 0, 68, 0},
  };
  const auto b = board_from(START_FEN);
  for (const auto& c : cases) {
    std::istringstream words(c.words);
    const SearchLimits limits = read_limits(*b, words).limits;
    EXPECT_EQ(limits.time, c.time) << c.words;
    EXPECT_EQ(limits.inc, c.inc) << c.words;
    EXPECT_EQ(limits.movestogo, c.movestogo) << c.words;
    EXPECT_EQ(limits.movetime, c.movetime) << c.words;
    EXPECT_EQ(limits.depth, c.depth) << c.words;
    EXPECT_EQ(limits.mate, c.mate) << c.words;
    EXPECT_EQ(limits.nodes, c.nodes) << c.words;
    const TimeBudget budget = allocate_time(limits, 0);
    EXPECT_LE(budget.normal, budget.extended) << c.words;
    EXPECT_GE(budget.normal, 0) << c.words;
  }
}

// What cannot be read is named in one line, with the limits the search has
// then; the limits around it are still read.
TEST(ReadLimits, WhatCannotBeReadIsNamedWithTheLimitsLeft) {
  const struct {
    const char* words;
    const char* problem;
    int32_t depth, movetime;
  } cases[] = {
      {"depth 5 movetime 100", "", 5, 100},
      {"movetime 1e3", "go: not understood: movetime '1e3'; the search has no limit and ends at stop", 0, 0},
      {"movetime -1", "go: not understood: movetime '-1'; the search has no limit and ends at stop", 0, 0},
      {"depth abc movetime 100", "go: not understood: depth 'abc'; the search goes on with movetime 100", 0, 100},
      {"wtime", "go: not understood: wtime without a number; the search has no limit and ends at stop", 0, 0},
      {"mate depth 3", "go: not understood: mate without a number; the search goes on with depth 3", 3, 0},
      {"btime x wtime 1000", "go: not understood: btime 'x'; the search goes on with wtime 1000", 0, 0},
      {"infinite nodes 0 fast", "go: not understood: nodes '0', 'fast'; the search has no limit and ends at stop", 0,
       0},
      {"depth 4 infinite nodes", "go: not understood: nodes without a number; the search goes on with depth 4 and "
       "ends at stop", 4, 0},
      {"searchmoves e2e4 e2e5 depth 2",
       "go: not understood: searchmoves 'e2e5', no legal move here; the search goes on with depth 2 searchmoves", 2,
       0},
  };
  const auto b = board_from(START_FEN);
  for (const auto& c : cases) {
    std::istringstream words(c.words);
    const GoLimits read = read_limits(*b, words);
    EXPECT_EQ(read.problem, c.problem) << c.words;
    EXPECT_EQ(read.limits.depth, c.depth) << c.words;
    EXPECT_EQ(read.limits.movetime, c.movetime) << c.words;
  }
}

}  // namespace
