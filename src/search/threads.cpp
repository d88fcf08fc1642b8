// Starting and joining the helper threads of a search.
#include "search/threads.h"

#include <algorithm>
#include <cassert>

SearchThreads::SearchThreads() { set_count(1); }

SearchThreads::~SearchThreads() { set_count(0); }

void SearchThreads::set_count(int count) {
  collect();
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  quitting_ = false;

  // Searchers are large (their pawn caches and refutation tables): kept as they are.
  while (int(searchers_.size()) > count) searchers_.pop_back();
  while (int(searchers_.size()) < count)
    searchers_.push_back(std::make_unique<Searcher>(int(searchers_.size()), shared_));
  shared_.searchers.clear();
  for (const auto& s : searchers_) shared_.searchers.push_back(s.get());
  // A new helper waits for the next search, not one that is over.
  for (int i = 1; i < count; ++i)
    threads_.emplace_back(&SearchThreads::helper_loop, this, std::ref(*searchers_[i]), search_number_);
}

void SearchThreads::clear() {
  collect();
  for (const auto& s : searchers_) s->refutations.clear();
}

void SearchThreads::helper_loop(Searcher& searcher, uint64_t seen) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return quitting_ || search_number_ != seen; });
      if (quitting_) return;
      seen = search_number_;
    }
    // A helper that got a core only after the main thread's answer has
    // nothing to add: it leaves at once.
    if (!shared_.finished.load(std::memory_order_relaxed)) searcher.iterate();
    bool last;
    {
      std::lock_guard lock(mutex_);
      last = --running_helpers_ == 0;
    }
    if (last) done_.notify_all();
  }
}

void SearchThreads::collect() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return running_helpers_ == 0; });
}

SearchResult SearchThreads::search(const Board& root, const SearchLimits& limits, TranspositionTable& table,
                                   SearchSignals& signals, SearchInput* input, uint64_t poll_interval,
                                   SearchReporter* reporter) {
  assert(count() == 1 || poll_interval != 0);
  // What the helpers read is written anew below.
  collect();
  shared_.limits = limits;
  shared_.budget = allocate_time(limits);
  shared_.table = &table;
  shared_.draw_score[root.turn] = -limits.contempt;
  shared_.draw_score[root.turn ^ 1] = limits.contempt;
  shared_.signals = &signals;
  shared_.input = input;
  shared_.reporter = reporter;
  shared_.poll_interval = poll_interval;
  shared_.finished = false;
  shared_.start = signals.budget_start = SearchClock::now();
  shared_.probe_pieces = std::min(limits.syzygy_probe_limit, tablebase_pieces());
  // The library's root probe is for one thread at a time: the caller's, before the helpers start.
  shared_.root_table.reset();
  if (popcount(root.st->occ) <= shared_.probe_pieces) shared_.root_table = probe_root(root);
  table.new_search();
  for (const auto& s : searchers_) {
    copy_position(s->board, root);
    s->nodes = 0;
    s->tb_hits = 0;
  }

  Searcher& main = *searchers_[0];
  if (count() > 1) {
    {
      std::lock_guard lock(mutex_);
      running_helpers_ = count() - 1;
      ++search_number_;
    }
    wake_.notify_all();
  }
  const SearchResult result = main.iterate();
  // The answer does not wait for the helpers: one that waits for a core
  // could keep it for as long as the scheduler lets it wait. Each ends at its
  // next look at the limits; collect() waits for that.
  shared_.finished = true;
  return result;
}
