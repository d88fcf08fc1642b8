// What bounds one search: the GUI's limits, the time budgets drawn from them,
// and the signals the GUI sends while the search runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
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
  int32_t mate = 0;                // stop once a mate in this many moves is proven
  std::vector<Move> searchmoves;   // the root moves to search; empty: all
  int32_t multipv = 1;             // how many best lines to find
  int32_t contempt = 0;            // how much the side to move dislikes a draw
  int32_t move_overhead = 0;       // milliseconds the GUI or the network takes per move
  int32_t syzygy_probe_depth = SYZYGY_PROBE_DEPTH;  // the search probes the tables from this depth on
  int32_t syzygy_probe_limit = SYZYGY_PROBE_PIECES;  // the most pieces of a position probed
  bool syzygy_50_move_rule = true;  // a win or loss that the fifty-move rule spoils counts as a draw
  bool ponder = false;
  bool infinite = false;  // the answer waits for "stop"
};

// Milliseconds from the start of the search (or the ponderhit); 0: no limit.
struct TimeBudget {
  int32_t normal = 0;
  int32_t extended = 0;  // for iterations whose best move changed
};

TimeBudget allocate_time(const SearchLimits& limits);

// What the GUI says to a running search. Only the main thread's input poll
// writes it; every thread may read the flags.
struct SearchSignals {
  std::atomic<bool> stop{false};       // "stop" or "quit": end as soon as allowed
  std::atomic<bool> pondering{false};  // until "ponderhit": the clock does not run
  SearchClock::time_point budget_start;  // the search start, or the ponderhit; main thread only

  void reset(bool ponder) {
    stop = false;
    pondering = ponder;
    budget_start = SearchClock::now();
  }
  // The clock starts now, for a search that was pondering.
  void ponderhit() {
    if (pondering) budget_start = SearchClock::now();
    pondering = false;
  }
};

// The main thread's look at the GUI while it searches, handed in by whoever
// starts the search.
class SearchInput {
 public:
  virtual void poll(SearchSignals& signals) = 0;

 protected:
  ~SearchInput() = default;
};
