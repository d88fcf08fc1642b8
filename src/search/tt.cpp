// Transposition table storage, probing and the replacement rule.
#include "search/tt.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform.h"

void TranspositionTable::release() {
  platform::free_aligned(buckets);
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
  void* block = platform::allocate_aligned(count * sizeof(TTBucket), alignof(TTBucket));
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

constexpr int DEPTH_SHIFT = 8, SCORE_SHIFT = 16, EVAL_SHIFT = 32, MOVE_SHIFT = 48;

uint64_t pack(const TTEntry& e) {
  return uint64_t(e.generation) | uint64_t(uint8_t(e.depth)) << DEPTH_SHIFT |
         uint64_t(uint16_t(e.score)) << SCORE_SHIFT | uint64_t(uint16_t(e.eval)) << EVAL_SHIFT |
         uint64_t(e.move) << MOVE_SHIFT;
}

}  // namespace

// Relaxed order is enough: a torn or stale pair fails the key check.
TTEntry TTSlot::load() const {
  const uint64_t d = data.load(std::memory_order_relaxed);
  const uint64_t c = check.load(std::memory_order_relaxed);
  return {c ^ d,
          uint8_t(d),
          int8_t(uint8_t(d >> DEPTH_SHIFT)),
          int16_t(uint16_t(d >> SCORE_SHIFT)),
          int16_t(uint16_t(d >> EVAL_SHIFT)),
          Move(d >> MOVE_SHIFT)};
}

void TTSlot::save(const TTEntry& e) {
  const uint64_t d = pack(e);
  data.store(d, std::memory_order_relaxed);
  check.store(e.key_and_bound ^ d, std::memory_order_relaxed);
}

std::optional<TTEntry> TranspositionTable::probe(uint64_t key) const {
  for (const TTSlot& slot : bucket(key).slots) {
    const TTEntry e = slot.load();
    if (matches(e, key)) return e;
  }
  return std::nullopt;
}

void TranspositionTable::refresh(uint64_t key) {
  for (TTSlot& slot : bucket(key).slots) {
    TTEntry e = slot.load();
    if (matches(e, key)) {
      e.generation = generation;
      slot.save(e);
      return;
    }
  }
}

void TranspositionTable::store(uint64_t key, Bound bound, int depth, int score, int eval, Move move) {
  assert(depth >= INT8_MIN && depth <= INT8_MAX);
  assert(score >= INT16_MIN && score <= INT16_MAX && eval >= INT16_MIN && eval <= INT16_MAX);
  TTSlot* slots = bucket(key).slots;
  TTEntry entries[BUCKET_SIZE];
  for (int i = 0; i < BUCKET_SIZE; ++i) entries[i] = slots[i].load();
  int target = -1;
  for (int i = 0; i < BUCKET_SIZE && target < 0; ++i)
    if (entries[i].key_and_bound == 0 || matches(entries[i], key)) target = i;

  Move kept = move;
  if (target >= 0) {
    const TTEntry& old = entries[target];
    // Helpers reach the positions of another thread's deep search at every
    // depth, their quiescence searches included: a shallow bound of theirs
    // would throw away the work the deep entry holds. A result of some depth
    // still replaces it, since a deep entry may be stale, from an iteration
    // that had not yet met the repetitions below it; so does a draw found on
    // the way, by a repetition, which no depth of the entry knows. In endings
    // where every line repeats, keeping those entries left the searches
    // unable to store what they found, and they grew without end.
    if (several_writers && old.key_and_bound && old.generation == generation && bound != Bound::Exact &&
        depth < old.depth && depth <= SHALLOW_RESULT_DEPTH && std::abs(score) != draw_score)
      return;
    // The same position, or a fresh slot: a result without a move keeps the old one.
    if (!move) kept = old.move;
  } else {
    // Prefer a victim from an older search, then a shallower one; a challenger
    // of this search or holding an exact score is spared.
    target = 0;
    for (int i = 1; i < BUCKET_SIZE; ++i) {
      const TTEntry& e = entries[i];
      const TTEntry& t = entries[target];
      const int s = 2 * (t.generation == generation) -
                    2 * (e.generation == generation || e.bound() == Bound::Exact) + (e.depth < t.depth);
      if (s > 0) target = i;
    }
  }
  slots[target].save({(key & ~uint64_t(3)) ^ uint64_t(bound), generation, int8_t(depth), int16_t(score),
                      int16_t(eval), kept});
}

int TranspositionTable::hashfull() const {
  constexpr uint64_t SAMPLE_BUCKETS = 1000 / BUCKET_SIZE;
  const uint64_t buckets_seen = std::min(SAMPLE_BUCKETS, bucket_count);
  if (buckets_seen == 0) return 0;
  int used = 0;
  for (uint64_t i = 0; i < buckets_seen; ++i)
    for (const TTSlot& slot : buckets[i].slots) {
      const TTEntry e = slot.load();
      used += e.key_and_bound != 0 && e.generation == generation;
    }
  return int(used * 1000 / (buckets_seen * BUCKET_SIZE));
}

bool can_return_tt(bool is_pv, const TTEntry& entry, int depth, int beta, int ply) {
  if (is_pv) return entry.depth >= depth && entry.bound() == Bound::Exact && ply > 1;
  const int score = score_from_tt(entry.score, ply);
  // A mate or a tablebase result holds at any depth.
  const bool deep_enough = entry.depth >= depth || score >= std::max(beta, TB_RANGE) ||
                           score < std::min(beta, -TB_RANGE);
  if (!deep_enough) return false;
  switch (entry.bound()) {
    case Bound::Lower: return score >= beta;
    case Bound::Upper: return score < beta;
    default: return false;
  }
}
