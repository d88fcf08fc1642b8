// Starting, answering and joining the threads of a search.
#include "search/threads.h"

#include <algorithm>
#include <cassert>

SearchThreads::SearchThreads(TranspositionTable& table) : table_(table) {
  shared_.table = &table;
  shared_.iteration_lines.reserve(MAX_MOVES);
  set_count(1);
}

// Joins the helpers while the members they use still exist; destroying a joinable std::thread
// would end the process.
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
  // A new thread waits for the next search, not one that is over.
  for (int i = 0; i < count; ++i)
    threads_.emplace_back(&SearchThreads::thread_loop, this, std::ref(*searchers_[i]), search_number_);
}

void SearchThreads::clear() {
  collect();
  for (const auto& s : searchers_) s->refutations.clear();
}

void SearchThreads::thread_loop(Searcher& searcher, uint64_t seen) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return quitting_ || search_number_ != seen; });
      if (quitting_) return;
      seen = search_number_;
    }
    if (searcher.is_main()) {
      answer();
    } else if (!shared_.finished.load(std::memory_order_relaxed)) {
      // A helper that got a core only after the main thread's answer has
      // nothing to add: it leaves at once.
      searcher.iterate();
    }
    bool last;
    {
      std::lock_guard lock(mutex_);
      last = --running_ == 0;
    }
    if (last) done_.notify_all();
  }
}

void SearchThreads::answer() {
  const SearchResult result = searchers_[0]->iterate();
  // The answer does not wait for the helpers: one that waits for a core
  // could keep it for as long as the scheduler lets it wait. Each ends at its
  // next look at the limits; collect() waits for that.
  shared_.finished = true;
  shared_.signals.wait_until_answer_is_due(shared_.limits.infinite);
  if (shared_.reporter) shared_.reporter->best_move(result.best, result.ponder);
  {
    std::lock_guard lock(mutex_);
    answer_ = result;
    answer_ready_ = true;
  }
  answered_.notify_all();
}

void SearchThreads::start(const Board& root, const SearchLimits& limits, const SearchSettings& settings,
                          SearchReporter* reporter) {
  assert(settings.check_interval && (settings.check_interval & (settings.check_interval - 1)) == 0);
  // What the searchers read is written anew below.
  collect();
  shared_.limits = limits;
  shared_.settings = settings;
  shared_.budget = allocate_time(limits, settings.move_overhead);
  shared_.draw_score[root.turn] = -settings.contempt;
  shared_.draw_score[root.turn ^ 1] = settings.contempt;
  shared_.reporter = reporter;
  shared_.finished = false;
  shared_.iteration_depth = 0;
  for (std::atomic<int>& n : shared_.searching) n = 0;
  shared_.signals.reset(limits.ponder);
  shared_.start = shared_.signals.budget_start();
  shared_.probe_pieces = std::min(settings.syzygy_probe_limit, tablebase_pieces());
  // The library's root probe is for one thread at a time: this one, before the searchers start.
  shared_.root_table.reset();
  if (popcount(root.st->occ) <= shared_.probe_pieces) shared_.root_table = probe_root(root);
  table_.new_search();
  table_.several_writers = count() > 1;
  table_.draw_score = settings.contempt;
  for (const auto& s : searchers_) {
    copy_position(s->board, root);
    s->nodes = 0;
    s->tb_hits = 0;
  }
  {
    std::lock_guard lock(mutex_);
    running_ = count();
    answer_ready_ = false;
    ++search_number_;
  }
  wake_.notify_all();
}

SearchResult SearchThreads::wait() {
  std::unique_lock lock(mutex_);
  answered_.wait(lock, [&] { return answer_ready_; });
  return answer_;
}

void SearchThreads::collect() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return running_ == 0; });
}
