// Transposition table storage, probing and the replacement rule.
#include "search/tt.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

TranspositionTable tt;

namespace {

// Large tables are aligned to, and asked to be backed by, huge pages: the
// probes hit random lines, and small pages would miss the TLB on most of them.
constexpr uint64_t HUGE_PAGE = uint64_t(2) << 20;

void* allocate_buckets(uint64_t bytes) {
  if (bytes < HUGE_PAGE) return std::aligned_alloc(alignof(TTBucket), bytes);
  void* block = std::aligned_alloc(HUGE_PAGE, bytes);
#ifdef MADV_HUGEPAGE
  if (block) madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return block;
}

}  // namespace

void TranspositionTable::release() {
  std::free(buckets);
  buckets = nullptr;
  bucket_count = 0;
  generation = 0;
}

void TranspositionTable::resize(uint64_t bytes) {
  const uint64_t fitting = bytes / sizeof(TTBucket);
  const uint64_t count = fitting ? uint64_t(1) << msb(fitting) : 0;
  if (count == bucket_count) return;
  release();
  if (count == 0) return;
  void* block = allocate_buckets(count * sizeof(TTBucket));
  if (!block) throw std::bad_alloc();
  buckets = static_cast<TTBucket*>(block);
  bucket_count = count;
  clear();
}

void TranspositionTable::clear() {
  if (buckets) std::memset(static_cast<void*>(buckets), 0, bucket_count * sizeof(TTBucket));
  generation = 0;
}

namespace {

// 62 of the key's bits are compared; the two lowest hold the bound.
bool matches(const TTEntry& e, uint64_t key) { return ((e.key_and_bound ^ key) & ~uint64_t(3)) == 0; }

}  // namespace

TTEntry* TranspositionTable::probe(uint64_t key) const {
  for (TTEntry& e : bucket(key).entries)
    if (matches(e, key)) return &e;
  return nullptr;
}

void TranspositionTable::store(uint64_t key, Bound bound, int depth, int score, int eval, Move move) {
  assert(depth >= INT8_MIN && depth <= INT8_MAX);
  assert(score >= INT16_MIN && score <= INT16_MAX && eval >= INT16_MIN && eval <= INT16_MAX);
  TTEntry* entries = bucket(key).entries;
  TTEntry* target = nullptr;
  for (int i = 0; i < BUCKET_SIZE && !target; ++i)
    if (entries[i].key_and_bound == 0 || matches(entries[i], key)) target = &entries[i];

  if (target) {
    // The same position, or a fresh slot: a result without a move keeps the old one.
    if (move) target->move = move;
  } else {
    // Prefer a victim from an older search, then a shallower one; a challenger
    // of this search or holding an exact score is spared.
    target = &entries[0];
    for (int i = 1; i < BUCKET_SIZE; ++i) {
      const TTEntry& e = entries[i];
      const int s = 2 * (target->generation == generation) -
                    2 * (e.generation == generation || e.bound() == Bound::Exact) + (e.depth < target->depth);
      if (s > 0) target = &entries[i];
    }
    target->move = move;
  }
  target->key_and_bound = (key & ~uint64_t(3)) ^ uint64_t(bound);
  target->generation = generation;
  target->depth = int8_t(depth);
  target->score = int16_t(score);
  target->eval = int16_t(eval);
}

bool can_return_tt(bool is_pv, const TTEntry& entry, int depth, int beta, int ply) {
  if (is_pv) return entry.depth >= depth && entry.bound() == Bound::Exact && ply > 1;
  const int score = score_from_tt(entry.score, ply);
  const bool deep_enough = entry.depth >= depth || score >= std::max(beta, MATE_RANGE) ||
                           score < std::min(beta, -MATE_RANGE);
  if (!deep_enough) return false;
  switch (entry.bound()) {
    case Bound::Lower: return score >= beta;
    case Bound::Upper: return score < beta;
    default: return false;
  }
}
