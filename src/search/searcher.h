// One thread's search and the record that the threads of a search share.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "search/limits.h"
#include "search/movesort.h"
#include "search/search.h"
#include "search/tt.h"

class Searcher;

// Thrown by the poll to stop a searcher; caught by its iterative deepening.
struct AbortSearch {};

// What every thread of one search reads. The main thread fills it before the
// helpers start; during the search only the atomics change.
struct SearchShared {
  SearchLimits limits;
  TimeBudget budget;
  TranspositionTable* table = nullptr;
  int32_t draw_score[2] = {};  // the value of a drawn node, by side to move
  SearchSignals* signals = nullptr;
  SearchInput* input = nullptr;  // nullptr: no input to look at (bench)
  uint64_t poll_interval = 0;    // a power of two; 0: never look (bench)
  SearchClock::time_point start;
  std::atomic<bool> finished{false};  // the main thread has its answer: helpers end now
  std::vector<Searcher*> searchers;   // the main searcher first

  uint64_t total_nodes() const;
};

// The best move found and the reply expected to it (0 for none).
struct SearchResult {
  Move best = 0;
  Move ponder = 0;
};

// What one thread's search changes: its own copy of the position, its stack,
// its move-ordering memories and its pawn cache.
class Searcher {
 public:
  Searcher(int id, SearchShared& shared) : id(id), shared(shared) {}
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  const int id;  // 0 for the main thread, which reports and decides the move
  SearchShared& shared;
  Board board;
  SearchStack stack[MAX_PLY + 1] = {};
  History history;
  RefutationTable refutations;
  PawnCache pawns;
  std::atomic<uint64_t> nodes{0};

  // Published by the root node; reset at each search start.
  Move root_best_move = 0;
  Move root_ponder_move = 0;
  bool best_move_changed = false;

  bool is_main() const { return id == 0; }

  // Iterative deepening on the board, up to the limits; the main searcher
  // prints an info line per search of the root.
  SearchResult iterate();

  // Counts the node; every poll_interval nodes looks at the limits.
  void count_node() {
    const uint64_t n = nodes.load(std::memory_order_relaxed) + 1;
    nodes.store(n, std::memory_order_relaxed);
    if ((n & (shared.poll_interval - 1)) == 0) check_limits();
  }

  // The value of a drawn node for the side to move.
  int draw_score() const { return shared.draw_score[board.turn]; }

 private:
  bool abort_allowed = false;  // false while the main thread's first iteration runs
  int32_t time_limit = 0;      // milliseconds from the budget start; 0: none

  // Throws AbortSearch when a limit is reached or the search must end.
  void check_limits();
  void print_info_start(int score, int depth) const;
};
