// The transposition table: buckets of four entries, one cache line each.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "bitboard/keys.h"
#include "board/board.h"
#include "search/score.h"

// An entry keeps scores and evaluations, -INF_SCORE among them, in 16 bits.
static_assert(MATE_SCORE <= INT16_MAX && INF_SCORE <= INT16_MAX && -INF_SCORE >= INT16_MIN);

// Kept in the two low bits of an entry's key.
enum class Bound : uint64_t { Upper = 0, Exact = 1, Lower = 2 };

// One entry as the search reads it: a copy, never the table's own memory.
struct TTEntry {
  uint64_t key_and_bound;  // 0 marks an empty entry
  uint8_t generation;
  int8_t depth;
  int16_t score;  // mate scores relative to the node, see score_to_tt
  int16_t eval;   // -INF_SCORE when the node was in check
  Move move;

  Bound bound() const { return Bound(key_and_bound & 3); }
};

// An entry as the table holds it, in two words that threads read and write
// without locks: `check` is the key and bound XOR the data, so an entry torn
// by two threads storing at once no longer matches its key and is a miss.
struct TTSlot {
  std::atomic<uint64_t> check;
  std::atomic<uint64_t> data;  // generation, depth, score, eval and move

  TTEntry load() const;
  void save(const TTEntry& e);
};

constexpr int BUCKET_SIZE = 4;
constexpr int SHALLOW_RESULT_DEPTH = 10;

struct alignas(64) TTBucket {
  TTSlot slots[BUCKET_SIZE];
};
static_assert(sizeof(TTBucket) == 64);
static_assert(std::atomic<uint64_t>::is_always_lock_free);

struct TranspositionTable {
  uint64_t bucket_count = 0;  // a power of two, or 0 before the first resize
  uint8_t generation = 0;
  // Set while several threads search: a shallower inexact result of this
  // search, of SHALLOW_RESULT_DEPTH or less, then leaves a deeper entry of
  // the same position as it is, unless its score is that of a draw (plus or
  // minus draw_score).
  bool several_writers = false;
  int draw_score = 0;
  TTBucket* buckets = nullptr;

  TranspositionTable() = default;
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;
  ~TranspositionTable() { release(); }

  // The largest power-of-two number of buckets within `bytes`. An unchanged
  // count keeps the contents; a failed allocation throws std::bad_alloc and
  // leaves the table without storage.
  void resize(uint64_t bytes);
  void clear();
  void new_search() { ++generation; }

  TTBucket& bucket(uint64_t key) const { return buckets[key & (bucket_count - 1)]; }
  // Non-temporal: a node reads its bucket and writes it back soon after, so the
  // line need not displace the evaluation's caches from the core's second level.
  void prefetch(uint64_t key) const { __builtin_prefetch(&bucket(key), 0, 0); }
  std::optional<TTEntry> probe(uint64_t key) const;
  // Marks the position's entry as used by this search, so it is kept longer.
  void refresh(uint64_t key);
  void store(uint64_t key, Bound bound, int depth, int score, int eval, Move move);
  // Permille of the entries in a fixed sample of the table that this search wrote.
  int hashfull() const;

 private:
  void release();
};


// The position's key with the castling rights and en-passant square mixed in.
inline uint64_t tt_key(const Board& b) {
  const Square ep = b.st->ep_square;
  return ep != NO_SQUARE ? key_with_castling(b) ^ ep_keys[ep] : key_with_castling(b);
}

// The key of the position after the move, to prefetch its bucket early. Changes
// of castling rights and of the en-passant square, the pawn taken en passant
// and the piece a pawn promotes to are left out, so for the moves that make
// them the hint misses.
inline uint64_t tt_key_after(const Board& b, Move m) {
  const Color us = b.turn;
  const Square from = move_from(m), to = move_to(m);
  const PieceType piece = b.piece_on[from];
  uint64_t key = key_with_castling(b) ^ turn_key ^ piece_keys[us][piece][from] ^ piece_keys[us][piece][to];
  if (b.piece_on[to] != NO_PIECE) key ^= piece_keys[us ^ 1][b.piece_on[to]][to];
  return key;
}

// The key after the null move, which clears the en-passant square.
inline uint64_t tt_key_after_null(const Board& b) { return key_with_castling(b) ^ turn_key; }

// Mate and tablebase scores are stored as distances from the node, not from
// the root: a tablebase win at the node stays below the mates.
inline int score_to_tt(int score, int ply) {
  return score >= TB_RANGE ? score + ply : score <= -TB_RANGE ? score - ply : score;
}
inline int score_from_tt(int score, int ply) {
  return score >= TB_RANGE ? score - ply : score <= -TB_RANGE ? score + ply : score;
}

// Whether a node `depth` plies from the horizon may return the entry's score.
bool can_return_tt(bool is_pv, const TTEntry& entry, int depth, int beta, int ply);
