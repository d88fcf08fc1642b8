// The time budgets of a search.
#include "search/limits.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int DEFAULT_MOVES_TO_GO = 30;
constexpr int32_t CLOCK_RESERVE = 100;

}  // namespace

TimeBudget allocate_time(const SearchLimits& limits, int32_t move_overhead) {
  const int64_t overhead = move_overhead;
  const auto budget = [&](int64_t ms) { return int32_t(std::clamp<int64_t>(ms - overhead, 1, INT32_MAX)); };
  if (limits.movetime > 0) return {budget(limits.movetime), budget(limits.movetime)};
  if (limits.time <= 0 && limits.inc <= 0) return {};
  // In 64 bits: clock values near the ends of their range must not overflow.
  const int64_t time = std::max<int64_t>(limits.time - overhead, 0), inc = limits.inc;
  const int64_t moves_to_go = limits.movestogo > 0 ? limits.movestogo : DEFAULT_MOVES_TO_GO;
  const int64_t reserve = time - CLOCK_RESERVE;
  const int64_t normal = std::min(reserve, time / moves_to_go + inc);
  const int64_t extended = std::min(reserve, time / (moves_to_go / 2 + 1) + inc);
  return {budget(normal), budget(extended), true};
}

int32_t TimeBudget::for_iteration(bool best_move_changed, bool winning_capture) const {
  const int32_t limit = best_move_changed ? extended : normal;
  // A winning capture needs less thought; a limit of 1 ms stays a limit.
  return from_clock && winning_capture && limit > 1 ? limit / 2 : limit;
}

void SearchSignals::reset(bool ponder) {
  stop = false;
  pondering = ponder;
  budget_start_ = SearchClock::now().time_since_epoch().count();
}

void SearchSignals::request_stop() {
  {
    // Under the lock, so that a waiter cannot miss it between its test and its wait.
    std::lock_guard lock(mutex_);
    stop = true;
  }
  changed_.notify_all();
}

void SearchSignals::ponderhit() {
  {
    std::lock_guard lock(mutex_);
    // The start first: a search that sees the clock running sees its start.
    if (pondering) budget_start_ = SearchClock::now().time_since_epoch().count();
    pondering = false;
  }
  changed_.notify_all();
}

void SearchSignals::wait_until_answer_is_due(bool infinite) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stop || (!infinite && !pondering); });
}
