// What bounds one search: the GUI's limits, the engine's settings, the time
// budgets drawn from them, and the signals the GUI sends while it runs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "bitboard/types.h"

// Timing uses a monotonic clock: a change of the wall clock cannot end a
// search early or let it overrun.
using SearchClock = std::chrono::steady_clock;

// The tablebase settings' defaults: probe at every depth, positions of up to
// the most pieces a Syzygy table holds.
constexpr int32_t SYZYGY_PROBE_DEPTH = 1;
constexpr int32_t SYZYGY_PROBE_PIECES = 7;

// What one "go" asks for; zero means no limit of that kind.
struct SearchLimits {
  int32_t time = 0;  // milliseconds left on the side to move's clock
  int32_t inc = 0;   // its increment per move
  int32_t movetime = 0;
  int32_t depth = 0;
  int32_t movestogo = 0;
  uint64_t nodes = 0;
  int32_t mate = 0;               // stop once a mate in this many moves is proven
  std::vector<Move> searchmoves;  // the root moves to search; empty: all
  bool ponder = false;
  bool infinite = false;  // the answer waits for "stop"
};

// How often, in nodes, a searcher looks at its limits and signals.
constexpr uint64_t CHECK_INTERVAL = 256;

// What the engine's configuration makes of every search, whatever its limits.
struct SearchSettings {
  int32_t multipv = 1;        // how many best lines to find
  int32_t contempt = 0;       // how much the side to move dislikes a draw
  int32_t move_overhead = 0;  // milliseconds the GUI or the network takes per move
  int32_t syzygy_probe_depth = SYZYGY_PROBE_DEPTH;  // the search probes the tables from this depth on
  int32_t syzygy_probe_limit = SYZYGY_PROBE_PIECES;  // the most pieces of a position probed
  bool syzygy_50_move_rule = true;  // a win or loss that the fifty-move rule spoils counts as a draw
  uint64_t check_interval = CHECK_INTERVAL;  // a power of two
};

// Milliseconds from the start of the search (or the ponderhit); 0: no limit.
struct TimeBudget {
  int32_t normal = 0;
  int32_t extended = 0;  // for iterations whose best move changed
  bool from_clock = false;  // drawn from a clock, not a "movetime", which is the GUI's to spend

  // The limit of an iteration: the longer budget when the best move changed
  // in the last one, and a clock's halved when the best move is a capture
  // that wins material.
  int32_t for_iteration(bool best_move_changed, bool winning_capture) const;
};

// The overhead is lost to each move, this one and those the clock must last for.
TimeBudget allocate_time(const SearchLimits& limits, int32_t move_overhead);

// What the GUI says to a running search, from whichever thread reads it;
// every thread of the search may read the flags.
class SearchSignals {
 public:
  std::atomic<bool> stop{false};       // "stop" or "quit": end as soon as allowed
  std::atomic<bool> pondering{false};  // until "ponderhit": the clock does not run

  // For a search about to start; no thread may be waiting.
  void reset(bool ponder);
  void request_stop();
  // The clock starts now, for a search that was pondering.
  void ponderhit();
  // The search start, or the ponderhit.
  SearchClock::time_point budget_start() const {
    return SearchClock::time_point(SearchClock::duration(budget_start_.load()));
  }
  // Waits until the answer may be given: "go infinite" and a ponder search
  // answer only when the GUI asks, even when the search ended by itself.
  void wait_until_answer_is_due(bool infinite);

 private:
  std::atomic<SearchClock::rep> budget_start_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
};
