// Transposition table: sizing, the store/probe rules and the cut-off test.
#include "search/tt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "movegen/movegen.h"
#include "platform/platform.h"

// A failed allocation must come back as a null pointer, not end the test.
#ifdef __SANITIZE_ADDRESS__
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

constexpr uint64_t MB = uint64_t(1) << 20;

// Keys that all fall into bucket 0 of a small table, distinct above bit 1.
uint64_t key_in_bucket0(int n, const TranspositionTable& t) { return uint64_t(n + 1) * t.bucket_count * 4; }

class TTTest : public testing::Test {
 protected:
  TranspositionTable tt;

  void SetUp() override { tt.resize(MB); }
};

TEST_F(TTTest, SizesAreTheLargestPowerOfTwoThatFits) {
  EXPECT_EQ(tt.bucket_count, 16384u);
  tt.resize(3 * MB);
  EXPECT_EQ(tt.bucket_count, 32768u);
  tt.resize(100 * MB);
  EXPECT_EQ(tt.bucket_count, 64 * MB / 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(tt.buckets) % 64, 0u);
}

TEST_F(TTTest, ResizeToTheSameCountKeepsEntriesAndGeneration) {
  tt.new_search();
  tt.store(0x1234567890ABCDE0, Bound::Exact, 5, 77, 12, 0x0C1C);
  tt.resize(MB + 1000);
  ASSERT_TRUE(tt.probe(0x1234567890ABCDE0));
  EXPECT_EQ(tt.generation, 1);
  tt.resize(2 * MB);
  EXPECT_FALSE(tt.probe(0x1234567890ABCDE0));
  EXPECT_EQ(tt.generation, 0);
}

TEST_F(TTTest, ClearEmptiesEveryEntryAndResetsTheGeneration) {
  tt.new_search();
  tt.store(0xABCDEF0123456780, Bound::Lower, 3, -5, 0, 0x0C1C);
  tt.clear();
  EXPECT_FALSE(tt.probe(0xABCDEF0123456780));
  EXPECT_EQ(tt.generation, 0);
  tt.new_search();
  EXPECT_EQ(tt.generation, 1);
}

TEST_F(TTTest, GenerationWrapsAround) {
  for (int i = 0; i < 256; ++i) tt.new_search();
  EXPECT_EQ(tt.generation, 0);
}

TEST_F(TTTest, StoreAndProbeRoundTrip) {
  const uint64_t key = 0x0123456789ABCDE4;
  tt.store(key, Bound::Lower, -3, -1234, 56, 0x0C1C);
  const std::optional<TTEntry> e = tt.probe(key);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->bound(), Bound::Lower);
  EXPECT_EQ(e->depth, -3);
  EXPECT_EQ(e->score, -1234);
  EXPECT_EQ(e->eval, 56);
  EXPECT_EQ(e->move, 0x0C1C);
  // The two low bits of the stored key hold the bound.
  EXPECT_EQ(e->key_and_bound, (key & ~uint64_t(3)) | 2);
  EXPECT_FALSE(tt.probe(key ^ (uint64_t(1) << 40)));
}

TEST_F(TTTest, StoreWithoutMoveKeepsTheMoveOfTheSamePosition) {
  const uint64_t key = 0x0123456789ABCDE0;
  tt.store(key, Bound::Exact, 4, 10, 0, 0x0C1C);
  tt.store(key, Bound::Upper, 6, -20, 0, 0);
  const std::optional<TTEntry> e = tt.probe(key);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->move, 0x0C1C);
  EXPECT_EQ(e->depth, 6);
  EXPECT_EQ(e->bound(), Bound::Upper);
}

TEST_F(TTTest, ReplacedEntryTakesAMissingMove) {
  tt.new_search();
  for (int i = 0; i < 4; ++i) tt.store(key_in_bucket0(i, tt), Bound::Lower, 5, 0, 0, Move(100 + i));
  const uint64_t newcomer = key_in_bucket0(4, tt);
  tt.store(newcomer, Bound::Lower, 5, 0, 0, 0);
  const std::optional<TTEntry> e = tt.probe(newcomer);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->move, 0);
}

TEST_F(TTTest, VictimOfThisSearchIsTheShallowestAndEarliest) {
  tt.new_search();
  const int depths[4] = {6, 3, 3, 8};
  for (int i = 0; i < 4; ++i) tt.store(key_in_bucket0(i, tt), Bound::Exact, depths[i], 0, 0, 1);
  tt.store(key_in_bucket0(4, tt), Bound::Lower, 9, 0, 0, 1);
  EXPECT_FALSE(tt.probe(key_in_bucket0(1, tt)));
  for (int i : {0, 2, 3}) EXPECT_TRUE(tt.probe(key_in_bucket0(i, tt))) << i;
}

TEST_F(TTTest, OlderInexactEntryIsReplacedFirst) {
  tt.new_search();
  tt.store(key_in_bucket0(0, tt), Bound::Lower, 1, 0, 0, 1);
  tt.store(key_in_bucket0(1, tt), Bound::Lower, 1, 0, 0, 1);
  tt.store(key_in_bucket0(2, tt), Bound::Exact, 1, 0, 0, 1);
  tt.new_search();
  tt.store(key_in_bucket0(3, tt), Bound::Lower, 1, 0, 0, 1);
  // Entry 0, old and inexact, holds off every challenger and is the victim.
  tt.store(key_in_bucket0(4, tt), Bound::Lower, 1, 0, 0, 1);
  EXPECT_FALSE(tt.probe(key_in_bucket0(0, tt)));
  for (int i : {1, 2, 3, 4}) EXPECT_TRUE(tt.probe(key_in_bucket0(i, tt))) << i;
  // Next the other old inexact one goes; the old exact one and this search's stay.
  tt.store(key_in_bucket0(5, tt), Bound::Lower, 1, 0, 0, 1);
  EXPECT_FALSE(tt.probe(key_in_bucket0(1, tt)));
  for (int i : {2, 3, 4, 5}) EXPECT_TRUE(tt.probe(key_in_bucket0(i, tt))) << i;
}

// With several threads, a position's deep entry of this search survives
// their shallow bounds, but not a shallow draw nor a result of some depth;
// anything else replaces it as with one thread.
TEST_F(TTTest, SameEntryReplacementUnderOneAndSeveralWriters) {
  struct Case {
    bool several_writers;
    bool older_entry;
    int old_depth;
    Bound bound;
    int depth;
    int score;
    bool replaced;
  };
  const Case cases[] = {
      {false, false, 8, Bound::Lower, 2, 50, true},  // one thread: the last result is kept
      {true, false, 8, Bound::Lower, 2, 50, false},  {true, false, 8, Bound::Upper, 0, 50, false},
      {true, false, 8, Bound::Exact, 2, 50, true},   {true, false, 8, Bound::Lower, 9, 50, true},
      {true, false, 8, Bound::Upper, 8, 50, true},   {true, true, 8, Bound::Lower, 2, 50, true},
      // a draw of either side, however shallow, is kept; a score near it is not
      {true, false, 8, Bound::Upper, 2, -25, true},  {true, false, 8, Bound::Lower, 0, 25, true},
      {true, false, 8, Bound::Upper, 2, -24, false},
      // beyond the shallow depths a result replaces a deeper one
      {true, false, 30, Bound::Upper, SHALLOW_RESULT_DEPTH, 50, false},
      {true, false, 30, Bound::Upper, SHALLOW_RESULT_DEPTH + 1, 50, true},
  };
  const uint64_t key = 0x0123456789ABCDE0;
  for (const Case& c : cases) {
    tt.clear();
    tt.new_search();
    tt.several_writers = c.several_writers;
    tt.draw_score = 25;
    tt.store(key, Bound::Lower, c.old_depth, 100, 5, 0x0C1C);
    if (c.older_entry) tt.new_search();
    tt.store(key, c.bound, c.depth, c.score, 5, 0x0D1D);
    const std::optional<TTEntry> e = tt.probe(key);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->depth, c.replaced ? c.depth : c.old_depth) << c.several_writers << c.older_entry << c.depth;
    EXPECT_EQ(e->move, c.replaced ? 0x0D1D : 0x0C1C) << c.several_writers << c.older_entry << c.depth;
  }
}

TEST(TTScores, MateScoresAreStoredRelativeToTheNode) {
  EXPECT_EQ(score_to_tt(15992, 3), 15995);
  EXPECT_EQ(score_from_tt(15995, 7), 15988);
  EXPECT_EQ(score_to_tt(-15992, 3), -15995);
  EXPECT_EQ(score_from_tt(-15995, 7), -15988);
  EXPECT_EQ(score_to_tt(TB_RANGE - 1, 9), TB_RANGE - 1);
  EXPECT_EQ(score_from_tt(-300, 9), -300);
}

// A tablebase win is a distance too, and stays below the mates.
TEST(TTScores, TablebaseScoresAreStoredRelativeToTheNode) {
  EXPECT_EQ(score_to_tt(TB_WIN_SCORE - 5, 3), TB_WIN_SCORE - 2);
  EXPECT_EQ(score_from_tt(TB_WIN_SCORE - 2, 7), TB_WIN_SCORE - 9);
  EXPECT_EQ(score_to_tt(5 - TB_WIN_SCORE, 3), 2 - TB_WIN_SCORE);
  EXPECT_EQ(score_from_tt(2 - TB_WIN_SCORE, 7), 9 - TB_WIN_SCORE);
  EXPECT_LT(score_to_tt(TB_WIN_SCORE - 3, 3), MATE_RANGE);
}

// The keys worked out before a move, for prefetching, are the ones the child
// has: after every move but en passant and promotions that changes neither
// the castling rights nor the en-passant square, and after the null move,
// which clears it.
TEST(TTKeys, KeysAfterAMoveAreTheChildsKeys) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "8/2P2k2/8/8/3pP3/8/5K2/1r6 b - e3 0 1",
  };
  for (const char* fen : fens) {
    Board b;
    set_fen(b, fen);
    const uint64_t after_null = tt_key_after_null(b);
    play(b, 0);
    EXPECT_EQ(after_null, tt_key(b)) << fen;
    undo(b);
    Move moves[MAX_MOVES];
    const Move* end = gen_moves(b, moves);
    for (const Move* m = moves; m != end; ++m) {
      const uint64_t predicted = tt_key_after(b, *m);
      const std::string text = move_to_text(b, *m);
      const int rights = b.st->crights;
      play(b, *m);
      const bool hinted = move_kind(*m) != EN_PASSANT && move_kind(*m) != PROMOTION;
      if (hinted && b.st->crights == rights && b.st->ep_square == NO_SQUARE) {
        EXPECT_EQ(predicted, tt_key(b)) << fen << " " << text;
      }
      undo(b);
    }
  }
}

TTEntry entry(Bound bound, int depth, int score) {
  TTEntry e{};
  e.key_and_bound = 0x100 | uint64_t(bound);
  e.depth = int8_t(depth);
  e.score = int16_t(score);
  return e;
}

TEST(TTCutoff, RulesAtPrincipalVariationNodes) {
  const TTEntry exact = entry(Bound::Exact, 5, 30);
  EXPECT_FALSE(can_return_tt(true, exact, 5, 100, 1));  // the root's children never end on a hit
  EXPECT_TRUE(can_return_tt(true, exact, 5, 100, 2));
  EXPECT_FALSE(can_return_tt(true, exact, 6, 100, 2));
  EXPECT_FALSE(can_return_tt(true, entry(Bound::Lower, 9, 300), 5, 100, 4));
}

TEST(TTCutoff, RulesAtOtherNodes) {
  EXPECT_FALSE(can_return_tt(false, entry(Bound::Exact, 9, 30), 5, 20, 4));
  EXPECT_TRUE(can_return_tt(false, entry(Bound::Lower, 5, 30), 5, 30, 4));
  EXPECT_FALSE(can_return_tt(false, entry(Bound::Lower, 5, 29), 5, 30, 4));
  EXPECT_TRUE(can_return_tt(false, entry(Bound::Upper, 5, 29), 5, 30, 4));
  EXPECT_FALSE(can_return_tt(false, entry(Bound::Upper, 5, 30), 5, 30, 4));
  EXPECT_FALSE(can_return_tt(false, entry(Bound::Lower, 4, 300), 5, 30, 4));
  // A mate beyond the window is trusted at any depth.
  EXPECT_TRUE(can_return_tt(false, entry(Bound::Lower, 0, 15990), 5, 30, 4));
  EXPECT_TRUE(can_return_tt(false, entry(Bound::Upper, 0, -15990), 5, 30, 4));
  // So is a tablebase win or loss.
  EXPECT_TRUE(can_return_tt(false, entry(Bound::Lower, 0, TB_WIN_SCORE - 3), 5, 30, 4));
  EXPECT_TRUE(can_return_tt(false, entry(Bound::Upper, 0, 3 - TB_WIN_SCORE), 5, 30, 4));
  // TB_RANGE + 2 stored is TB_RANGE - 2 at ply 4: no longer decided, so too shallow.
  EXPECT_FALSE(can_return_tt(false, entry(Bound::Lower, 0, TB_RANGE + 2), 5, 30, 4));
}

// Threads storing and probing at once, each key's data derived from the key:
// a probe must never return data of another position, torn or whole.
TEST(TTConcurrency, AProbeNeverReturnsAnotherPositionsEntry) {
  TranspositionTable table;
  table.resize(64 * 1024);  // few buckets, so that threads collide all the time
  constexpr int THREADS = 4;
  constexpr int ROUNDS = 200000;
  const auto data_of = [](uint64_t key) {
    return std::tuple{int(key >> 10 & 63), int16_t(key >> 16), int16_t(key >> 32), Move(key >> 48)};
  };
  std::atomic<int> wrong{0}, hits{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      uint64_t x = 0x9E3779B97F4A7C15ULL * uint64_t(t + 1);
      for (int i = 0; i < ROUNDS; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        const uint64_t key = (x % 4096) * 0x9E3779B97F4A7C15ULL;
        const auto [depth, score, eval, move] = data_of(key);
        if (i % 2) {
          table.store(key, Bound::Exact, depth, score, eval, move);
        } else if (const std::optional<TTEntry> e = table.probe(key)) {
          hits.fetch_add(1, std::memory_order_relaxed);
          if (std::tuple{int(e->depth), e->score, e->eval, e->move} != std::tuple{depth, score, eval, move})
            wrong.fetch_add(1, std::memory_order_relaxed);
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_GT(hits.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
}

// Sizes no 64-bit address space holds, whose low 32 bits are a small block:
// a size narrowed on the way (Hash 4096 on a 32-bit target) is allocated.
TEST(TTAllocation, ASizeBeyondTheAddressesIsNoBlockRatherThanItsLowBits) {
  for (const uint64_t bytes : {(uint64_t(1) << 62) + 64, (uint64_t(1) << 63) + (uint64_t(2) << 20)}) {
    void* block = platform::allocate_aligned(bytes, 64);
    EXPECT_EQ(block, nullptr) << bytes;
    platform::free_aligned(block);
  }
}

// 2^62 bytes: a 32-bit size_t would hold 0 of them.
TEST(TTAllocation, FailureLeavesTheTableWithoutStorage) {
  TranspositionTable table;
  table.resize(MB);
  ASSERT_NE(table.buckets, nullptr);
  EXPECT_THROW(table.resize(uint64_t(1) << 62), std::bad_alloc);
  EXPECT_EQ(table.buckets, nullptr);
  EXPECT_EQ(table.bucket_count, 0u);
  table.resize(MB);
  EXPECT_EQ(table.bucket_count, 16384u);
}

}  // namespace
