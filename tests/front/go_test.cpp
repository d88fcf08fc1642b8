// The node budgets of strength limiting.
#include "front/go.h"

#include <gtest/gtest.h>

namespace {

// The budget grows faster the higher the rating: 100 points from 1500 multiply it by about 1.7,
// 300 points from 2400 by nearly ten.
TEST(StrengthLimit, NodeBudgets) {
  const struct {
    int32_t elo;
    uint64_t nodes;
  } cases[] = {{1500, 256}, {1600, 433}, {1800, 1526}, {2000, 5975}, {2400, 108902}, {2700, 1064512}};
  for (const auto& c : cases) EXPECT_EQ(strength_node_budget(c.elo), c.nodes) << c.elo;
}

}  // namespace
