// The searchers of the engine and their threads, kept from one search to the
// next: one thread runs the main searcher, which reports and answers, and one
// runs each of the others, all over the shared transposition table.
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
  explicit SearchThreads(TranspositionTable& table);
  ~SearchThreads();
  SearchThreads(const SearchThreads&) = delete;
  SearchThreads& operator=(const SearchThreads&) = delete;

  // Between searches only; waits for the last one to end (collect()).
  void set_count(int count);
  int count() const { return int(searchers_.size()); }

  // Starts searching the position within the limits and returns at once;
  // waits for the last search to end first. The main searcher tells the
  // reporter, if any, of its lines and, last, of its answer, once that is
  // due: for "go infinite" and a ponder search, only after stop() or
  // ponderhit(). Nothing the search was handed may change until wait().
  void start(const Board& root, const SearchLimits& limits, const SearchSettings& settings,
             SearchReporter* reporter);

  // What the GUI says to the running search, from any thread.
  void stop() { shared_.signals.request_stop(); }
  void ponderhit() { shared_.signals.ponderhit(); }

  // Waits for the answer of the search last started. The helpers, told to
  // end, may still be finishing their nodes (see collect()).
  SearchResult wait();

  // Waits until every searcher of the last search has left it: until then
  // they may read the table, the tablebases and what the search was handed,
  // and nothing of those may change. Returns at once when none is left.
  void collect();

  // The nodes of the last search, over all threads; until collect() the
  // helpers may still add a few.
  uint64_t nodes() const { return shared_.total_nodes(); }

  // Forgets what the searchers learnt of earlier positions, for a new game;
  // waits for the last search to end first.
  void clear();

 private:
  // Runs the searcher's part of every search after the one numbered `seen`.
  void thread_loop(Searcher& searcher, uint64_t seen);
  // The main searcher's part: the search, then the answer when it is due.
  void answer();

  TranspositionTable& table_;
  SearchShared shared_;
  std::vector<std::unique_ptr<Searcher>> searchers_;
  std::vector<std::thread> threads_;  // threads_[i] runs searchers_[i]

  std::mutex mutex_;
  std::condition_variable wake_;      // a search starts, or the threads quit
  std::condition_variable answered_;  // the main searcher has its answer
  std::condition_variable done_;      // the last searcher has left its search
  uint64_t search_number_ = 0;
  int running_ = 0;  // searchers still in the last search
  bool answer_ready_ = true;
  SearchResult answer_;
  bool quitting_ = false;
};
