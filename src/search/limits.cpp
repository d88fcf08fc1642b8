// The time budgets of a search.
#include "search/limits.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int DEFAULT_MOVES_TO_GO = 30;
constexpr int32_t CLOCK_RESERVE = 100;

}  // namespace

TimeBudget allocate_time(const SearchLimits& limits) {
  if (limits.movetime > 0) return {limits.movetime, limits.movetime};
  if (limits.time <= 0 && limits.inc <= 0) return {};
  // In 64 bits: clock values near the ends of their range must not overflow.
  const int64_t time = limits.time, inc = limits.inc;
  const int64_t moves_to_go = limits.movestogo > 0 ? limits.movestogo : DEFAULT_MOVES_TO_GO;
  const int64_t reserve = time - CLOCK_RESERVE;
  const int64_t normal = std::min(reserve, time / moves_to_go + inc);
  const int64_t extended = std::min(reserve, time / (moves_to_go / 2 + 1) + inc);
  return {int32_t(std::clamp<int64_t>(normal, 1, INT32_MAX)), int32_t(std::clamp<int64_t>(extended, 1, INT32_MAX))};
}
