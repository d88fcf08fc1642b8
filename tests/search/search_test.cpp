// The search as a user sees it: scores, best moves and where it stops.
#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "engine/engine.h"
#include "front/go.h"
#include "front/info_lines.h"
#include "front/output.h"
#include "front/session.h"
#include "search/movesort.h"
#include "search/test_search.h"

namespace {

struct Outcome {
  std::vector<std::string> lines;
  Move best;
  Move ponder;
};

class SearchTest : public testing::Test {
 protected:
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  UciOutput out{std::cout};
  // Reads nothing: its input is the test's own.
  std::unique_ptr<UciSession> session = std::make_unique<UciSession>(*engine, out);
  const Board* b = &engine->position();
  EngineOptions& options = session->options;

  void SetUp() override { engine->resize({.hash_mb = 4, .threads = 1}); }

  uint64_t nodes() const { return engine->nodes(); }

  void set_position(const std::string& fen) { ASSERT_EQ(engine->set_position(fen), std::nullopt) << fen; }

  Outcome run(const std::string& fen, int depth) {
    set_position(fen);
    engine->configure(options);
    SearchLimits limits;
    limits.depth = depth;
    testing::internal::CaptureStdout();
    InfoLines info(out, *b);
    engine->start_search(limits, info);
    const SearchResult result = engine->wait();
    return {split(testing::internal::GetCapturedStdout()), result.best, result.ponder};
  }

  // The "go" command on the engine's position; its output lines.
  std::vector<std::string> go(const std::string& words) {
    engine->configure(options);
    std::istringstream stream(words);
    testing::internal::CaptureStdout();
    go_command(*session, stream);
    engine->wait();
    return split(testing::internal::GetCapturedStdout());
  }

  static std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

bool contains(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

TEST_F(SearchTest, MateInOneIsPrintedAsMate1) {
  const Outcome o = run("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 6);
  ASSERT_FALSE(o.lines.empty());
  EXPECT_TRUE(contains(o.lines.back(), "info depth 6 ") && contains(o.lines.back(), " score mate 1 ")) << o.lines.back();
  EXPECT_TRUE(contains(o.lines.back(), " pv d1d8")) << o.lines.back();
  EXPECT_EQ(move_to_text(*b, o.best), "d1d8");
  EXPECT_EQ(o.ponder, 0);
  EXPECT_EQ(go("depth 4").back(), "bestmove d1d8");
}

TEST_F(SearchTest, MateInThreePliesIsPrintedAsMate2) {
  const Outcome o = run("k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 8);
  EXPECT_TRUE(contains(o.lines.back(), "info depth 8 ") && contains(o.lines.back(), " score mate 2 ")) << o.lines.back();
  EXPECT_TRUE(contains(o.lines.back(), " pv c6c7 a8a7 b1a1")) << o.lines.back();
  EXPECT_EQ(move_to_text(*b, o.best), "c6c7");
  EXPECT_EQ(move_to_text(*b, o.ponder), "a8a7");
  EXPECT_EQ(go("depth 4").back(), "bestmove c6c7 ponder a8a7");
}

TEST_F(SearchTest, ForcedMoveEndsTheSearchAfterDepthOne) {
  // Only Kxg1 is legal.
  const Outcome o = run("k7/8/8/8/8/8/7P/6rK w - - 0 1", 0);
  ASSERT_EQ(o.lines.size(), 1u);
  EXPECT_TRUE(contains(o.lines[0], " depth 1 ")) << o.lines[0];
  EXPECT_EQ(move_to_text(*b, o.best), "h1g1");
}

TEST_F(SearchTest, ForcedMoveIntoMateIsScoredAsMated) {
  // Ka7 is forced, then Ra1 mates: the first iteration sees it.
  const Outcome o = run("k7/2K5/8/8/8/8/8/1R6 b - - 0 1", 0);
  ASSERT_EQ(o.lines.size(), 1u);
  EXPECT_TRUE(contains(o.lines[0], "info depth 1 ") && contains(o.lines[0], " score mate -1 ")) << o.lines[0];
  EXPECT_EQ(move_to_text(*b, o.best), "a8a7");
}

TEST_F(SearchTest, PerpetualCheckIsADrawWithTheContemptOfAGameAndZeroInAnalysis) {
  // Two queens down, White checks forever: Qe8+ Kh7 Qh5+ Kg8.
  const char* fen = "6k1/6p1/6Q1/8/8/8/qq6/7K w - - 0 1";
  Outcome o = run(fen, 8);
  EXPECT_TRUE(contains(o.lines.back(), "info depth 8 ") && contains(o.lines.back(), " score cp -25 ")) << o.lines.back();
  EXPECT_EQ(move_to_text(*b, o.best), "g6e8");
  // Analysis, with the contempt of a game still set, and no contempt at all.
  for (const bool no_contempt : {false, true}) {
    options.analyse_mode = !no_contempt;
    options.contempt = no_contempt ? 0 : 25;
    engine->clear_table();  // its entries hold the old draw score
    o = run(fen, 8);
    EXPECT_TRUE(contains(o.lines.back(), "info depth 8 ") && contains(o.lines.back(), " score cp 0 "))
        << o.lines.back();
  }
}

TEST_F(SearchTest, DepthLimitEndsAfterThatIteration) {
  const Outcome o = run(START_FEN, 5);
  std::vector<std::string> completed;
  for (const std::string& line : o.lines)
    if (!contains(line, "bound")) completed.push_back(line);
  ASSERT_EQ(completed.size(), 5u);
  for (int d = 1; d <= 5; ++d)
    EXPECT_TRUE(contains(completed[d - 1], " depth " + std::to_string(d) + " ")) << completed[d - 1];
  EXPECT_TRUE(contains(o.lines.back(), " depth 5 "));
}

TEST_F(SearchTest, NegativeDepthSearchesNothingButAnswersAMove) {
  const Outcome o = run(START_FEN, -1);
  EXPECT_TRUE(o.lines.empty());
  EXPECT_EQ(move_to_text(*b, o.best), "b1a3");  // the first the move generator gives
}

TEST_F(SearchTest, NodeBudgetStopsAtTheFirstPollAtOrAboveIt) {
  set_position(START_FEN);
  const uint64_t key = b->st->key;
  const std::vector<std::string> lines = go("nodes 10000");
  EXPECT_EQ(nodes(), 10240u);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
  // The last info line tells the count the search ended with, not that of its last iteration.
  EXPECT_TRUE(contains(lines[lines.size() - 2], " nodes 10240 ")) << lines[lines.size() - 2];
  // The interrupted line was taken back.
  EXPECT_EQ(b->st, b->states);
  EXPECT_EQ(b->st->key, key);
  EXPECT_EQ(get_fen(*b), START_FEN);
}

TEST_F(SearchTest, GoDepthStopsThere) {
  set_position(START_FEN);
  const std::vector<std::string> lines = go("wtime 100000 depth 3 btime 5");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(contains(lines[lines.size() - 2], " depth 3 ")) << lines[lines.size() - 2];
  EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u);
}

TEST_F(SearchTest, AMateLimitBeyondWhatScoresNameEndsNoSearchEarly) {
  // No mate is near: each limit must let the depth limit end the search.
  for (const char* words : {"mate 100000 depth 4", "mate 2147483647 depth 4"}) {
    set_position(START_FEN);
    const std::vector<std::string> lines = go(words);
    ASSERT_GE(lines.size(), 2u) << words;
    EXPECT_TRUE(contains(lines[lines.size() - 2], "info depth 4 ")) << words << ": " << lines[lines.size() - 2];
  }
}

TEST_F(SearchTest, LeastTimeBudgetIsKeptForAWinningCapture) {
  // exd5 wins the queen, which halves the time limit: 1 ms must not become none.
  set_position("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  const std::vector<std::string> lines = go("wtime 50 btime 50");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back().rfind("bestmove e4d5", 0), 0u) << lines.back();
  // Unlimited, this trivial ending would be searched to the last depth.
  const auto last =
      std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) { return contains(line, " depth "); });
  ASSERT_NE(last, lines.rend());
  EXPECT_LT(std::stoi(last->substr(last->find(" depth ") + 7)), MAX_DEPTH) << *last;
}

TEST_F(SearchTest, ExhaustedClockStillLimitsTheSearch) {
  set_position(START_FEN);
  std::istringstream words("wtime 0 btime 0 winc 0 binc 0");
  const TimeBudget budget = allocate_time(read_limits(*b, words).limits, 0);
  EXPECT_EQ(budget.normal, 1);
  EXPECT_EQ(budget.extended, 1);
  EXPECT_EQ(go("wtime 0 btime 0 winc 0 binc 0").back().rfind("bestmove ", 0), 0u);
}

TEST_F(SearchTest, StrengthLimitSearchesItsNodeBudget) {
  options.limit_strength = true;
  const struct {
    int elo;
    uint64_t stop;  // the budget rounded up to the poll interval
  } cases[] = {{1500, 256}, {1600, 448}, {1800, 1536}, {2000, 6144}};
  for (const auto& c : cases) {
    options.elo = c.elo;
    set_position(START_FEN);
    // The budget replaces the depth limit.
    go("depth 1");
    EXPECT_EQ(nodes(), c.stop) << c.elo;
  }
}

TEST_F(SearchTest, ADrawnRootIsSearchedAndAnEmptySearchStillPlaysALegalMove) {
  // Bare kings: the root is drawn by rule, yet searched like any other, so
  // that its answer comes with a line.
  const Outcome o = run("8/8/4k3/8/8/3K4/8/8 w - - 0 1", 3);
  ASSERT_FALSE(o.lines.empty());
  EXPECT_TRUE(contains(o.lines.back(), "info depth 3 ") && contains(o.lines.back(), " score cp -25 "))
      << o.lines.back();
  EXPECT_TRUE(contains(o.lines.back(), " pv " + move_to_text(*b, o.best))) << o.lines.back();
  // A depth below 1 searches nothing: the first legal move stands.
  set_position(START_FEN);
  EXPECT_EQ(go("depth -2").back(), "bestmove b1a3");
}

TEST_F(SearchTest, AMateOnTheHundredthQuietPlyIsAMate) {
  // Ra8 mates with the fifty-move counter reaching 100 (or 101): the mate
  // stands, and a root at 100 is searched like any other.
  for (const char* fen : {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 100 80"}) {
    const Outcome o = run(fen, 8);
    ASSERT_FALSE(o.lines.empty()) << fen;
    EXPECT_TRUE(contains(o.lines.back(), " score mate 1 ") && contains(o.lines.back(), " pv a1a8"))
        << fen << ": " << o.lines.back();
    EXPECT_EQ(move_to_text(*b, o.best), "a1a8") << fen;
  }
}

// The search called directly, on a searcher of the test's own.
class DirectSearchTest : public testing::Test {
 protected:
  std::unique_ptr<TestSearch> test = std::make_unique<TestSearch>();
  Searcher& searcher = *test->searcher;
  Board* b = &searcher.board;
  SearchStack* stack = searcher.stack;
  Move pv[MAX_PLY + 1] = {};

  void SetUp() override {
    for (int i = 0; i <= MAX_PLY; ++i) stack[i].ply = i;
  }
  void set_up(const char* fen) {
    set_fen(*b, fen);
    b->root_st = b->st;
  }
};

TEST_F(DirectSearchTest, MateDistancePruningAtPly5) {
  set_up(START_FEN);
  EXPECT_EQ(search(searcher, 15994, 15999, 3, Cut, &stack[5], pv), 15994);
}

TEST_F(DirectSearchTest, CheckmateAndStalemateScores) {
  test->shared.draw_score[WHITE] = -7;
  test->shared.draw_score[BLACK] = 7;
  set_up("R6k/6pp/8/8/8/8/8/6K1 b - - 0 1");
  EXPECT_EQ(search(searcher, -INF_SCORE, INF_SCORE, 2, PV, &stack[3], pv), 3 - MATE_SCORE);
  set_up("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(search(searcher, -INF_SCORE, INF_SCORE, 2, PV, &stack[3], pv), 7);
}

TEST_F(DirectSearchTest, FromTheHundredthQuietPlyOnlyAMateIsNoDraw) {
  test->shared.draw_score[WHITE] = -7;
  test->shared.draw_score[BLACK] = 7;
  constexpr int DRAW = 7;  // Black is to move
  const struct {
    const char* fen;
    int score;  // 0: neither a draw nor a mate
  } cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80", 3 - MATE_SCORE},  // mated on the hundredth ply
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 130 80", 3 - MATE_SCORE},
      {"R5k1/5pp1/8/8/8/8/8/6K1 b - - 100 80", DRAW},  // in check, with Kh7 to escape
      {"6k1/5ppp/8/8/8/8/8/R5K1 b - - 100 80", DRAW},  // not in check
      {"R5k1/5pp1/8/8/8/8/8/6K1 b - - 90 80", 0},     // the rule still out of reach
  };
  for (const auto& c : cases) {
    for (const int depth : {0, 2}) {
      set_up(c.fen);
      // Depth 0 is the quiescence search, which must see the mate too.
      const int score = depth ? search(searcher, -INF_SCORE, INF_SCORE, depth, PV, &stack[3], pv)
                              : qsearch(searcher, -INF_SCORE, INF_SCORE, depth, PV, &stack[3], pv);
      if (c.score)
        EXPECT_EQ(score, c.score) << c.fen << " depth " << depth;
      else
        EXPECT_TRUE(score != DRAW && std::abs(score) < MATE_RANGE) << c.fen << " depth " << depth << ": " << score;
    }
  }
}

TEST_F(DirectSearchTest, QuiescenceAtTheLastPlyReturnsTheStaticScore) {
  // White to move could take the queen, but no child may be searched here.
  set_up("4k3/8/8/3q4/4P3/8/8/R3K3 w - - 0 1");
  const int expected = adjusted_eval(*b, evaluate(*b, searcher.pawns), hanging_pieces(*b));
  EXPECT_EQ(qsearch(searcher, -INF_SCORE, INF_SCORE, 0, PV, &stack[MAX_PLY - 1], pv), expected);
  EXPECT_EQ(searcher.nodes, 1u);
  ASSERT_LT(expected, 0);
  // From ply MAX_DEPTH the main search hands over, and deeper plies stay in bounds.
  const int score = search(searcher, -INF_SCORE, INF_SCORE, 30, PV, &stack[MAX_DEPTH], pv);
  EXPECT_GT(score, 0);
  EXPECT_EQ(move_to_text(*b, pv[0]), "e4d5");
  EXPECT_EQ(b->st, b->states);
}

}  // namespace
