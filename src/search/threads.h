// The searchers of the engine and their threads, kept from one search to the
// next: the caller's thread runs the main searcher, one helper thread runs
// each of the others, all over the shared transposition table.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/board.h"
#include "search/searcher.h"

class SearchThreads {
 public:
  SearchThreads();
  ~SearchThreads();
  SearchThreads(const SearchThreads&) = delete;
  SearchThreads& operator=(const SearchThreads&) = delete;

  // Between searches only; waits for the helpers of the last one (collect()).
  void set_count(int count);
  int count() const { return int(searchers_.size()); }

  // Searches the position within the limits and returns when the main
  // searcher is done, having told the helpers to end: a helper that waits for
  // a core may still be finishing its node. The search waits for those of the
  // last search first. The poll interval is a power of two, or 0 for a search
  // that never looks at its input or limits (bench, with one thread). The
  // main searcher's lines go to the reporter, if any.
  SearchResult search(const Board& root, const SearchLimits& limits, TranspositionTable& table,
                      SearchSignals& signals, SearchInput* input, uint64_t poll_interval,
                      SearchReporter* reporter);

  // Waits until every helper of the last search has left it: until then they
  // may read the table, the tablebases and what the search was handed, and
  // nothing of those may change. Returns at once when none is left.
  void collect();

  // The nodes of the last search, over all threads; until collect() the
  // helpers may still add a few.
  uint64_t nodes() const { return shared_.total_nodes(); }

  // Forgets what the searchers learnt of earlier positions, for a new game;
  // waits for the helpers of the last search first.
  void clear();

 private:
  // Runs the searcher's part of every search after the one numbered `seen`.
  void helper_loop(Searcher& searcher, uint64_t seen);

  SearchShared shared_;
  std::vector<std::unique_ptr<Searcher>> searchers_;
  std::vector<std::thread> threads_;  // threads_[i] runs searchers_[i + 1]

  std::mutex mutex_;
  std::condition_variable wake_;  // a search starts, or the helpers quit
  std::condition_variable done_;  // the last helper has left its search
  uint64_t search_number_ = 0;
  int running_helpers_ = 0;
  bool quitting_ = false;
};
