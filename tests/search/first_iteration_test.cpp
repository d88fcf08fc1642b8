// A search ended inside its first iteration by "stop" or the clock: the move
// proven best so far, else the first of the root list, and the lines that
// were completed. A node budget still lets that iteration finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "front/first_iteration.h"
#include "movegen/movegen.h"
#include "search/test_search.h"

namespace {

class FirstIteration : public testing::Test {
 protected:
  TestSearch t;
  Searcher& s = *t.searcher;
  std::vector<std::string> lines;

  // Searches every line of the position as SearchThreads::start() sets a
  // search up, with one thread, printing to `lines`; stops after the first
  // report past which `stop_when` holds.
  SearchResult run(const std::string& fen, const SearchLimits& limits, std::function<bool()> stop_when,
                   uint64_t check_interval = CHECK_INTERVAL) {
    set_fen(s.board, fen);
    t.shared.limits = limits;
    t.shared.settings = {.multipv = MULTIPV_ALL, .check_interval = check_interval};
    t.shared.budget = allocate_time(limits, 0);
    StopWhen reporter(*t.info, t.shared.signals, std::move(stop_when));
    t.shared.reporter = &reporter;
    t.shared.signals.reset(limits.ponder);
    t.shared.start = t.shared.signals.budget_start();
    t.shared.finished = false;
    t.table.new_search();
    testing::internal::CaptureStdout();
    const SearchResult result = s.iterate();
    t.shared.reporter = t.info.get();
    lines = lines_of(testing::internal::GetCapturedStdout());
    return result;
  }

  static constexpr int MULTIPV_ALL = 256;

  std::string text(Move m) const { return move_to_text(s.board, m); }

  Move first_legal_move() const {
    Move list[MAX_MOVES];
    gen_moves(s.board, list);
    return list[0];
  }

  int lines_of_depth(int depth) const {
    int n = 0;
    for (const std::string& line : lines) n += field(line, "depth") == depth && field(line, "multipv") > 0;
    return n;
  }
};

TEST_F(FirstIteration, StopAtTheFirstLookAnswersWithTheMoveProvenSoFar) {
  const SearchResult result = run(QUEENS_FEN, {}, [] { return true; });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(result.depth, 0);
  EXPECT_EQ(lines_of_depth(2), 0);
  EXPECT_LT(lines_of_depth(1), QUEENS_MOVES) << "the first iteration ran to its end";
  EXPECT_EQ(result.best, s.root_moves[0].move);
  const std::string& last = lines.back();
  ASSERT_TRUE(starts_with(last, "info ")) << last;
  EXPECT_GE(field(last, "nodes"), 256) << last;
  if (first_pv_move(last).empty()) {
    // No move proven: the first of the list, as the move generator orders it.
    EXPECT_EQ(last.find(" depth "), std::string::npos) << last;
    EXPECT_EQ(result.best, first_legal_move());
  } else {
    // The move proven best so far, whose line the GUI was shown, with the
    // exact score of its search in the full window.
    EXPECT_EQ(field(last, "depth"), 1) << last;
    EXPECT_EQ(last.find("bound "), std::string::npos) << last;
    EXPECT_EQ(first_pv_move(last), text(result.best)) << last;
  }
}

TEST_F(FirstIteration, StopInALaterLineReportsTheCompletedLinesBestFirst) {
  const SearchResult result = run(QUEENS_FEN, {}, [this] { return s.line_index >= 3; });
  EXPECT_EQ(result.depth, 0);
  std::vector<std::string> reported;
  for (const std::string& line : lines)
    if (field(line, "multipv") > 0) reported.push_back(line);
  ASSERT_EQ(reported.size(), 3u) << lines.back();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(field(reported[k], "depth"), 1) << reported[k];
    EXPECT_EQ(field(reported[k], "multipv"), k + 1) << reported[k];
    EXPECT_EQ(reported[k].find("bound"), std::string::npos) << reported[k];
    EXPECT_EQ(first_pv_move(reported[k]), text(s.root_moves[k].move)) << reported[k];
    if (k) {
      EXPECT_GE(field(reported[k - 1], "cp"), field(reported[k], "cp")) << reported[k];
    }
  }
  EXPECT_EQ(result.best, s.root_moves[0].move);
  EXPECT_EQ(lines.back(), reported.back());
}

TEST_F(FirstIteration, AClockLimitEndsIt) {
  // Far less than the thousands of nodes of the first iteration take anywhere.
  SearchLimits limits;
  limits.movetime = 1;
  const SearchResult result = run(QUEENS_FEN, limits, [] { return false; });
  EXPECT_EQ(result.depth, 0);
  EXPECT_LT(lines_of_depth(1), QUEENS_MOVES);
  EXPECT_EQ(result.best, s.root_moves[0].move);
}

TEST_F(FirstIteration, SearchmovesKeepTheAnswerAmongThem) {
  SearchLimits limits;
  set_fen(s.board, QUEENS_FEN);
  Move list[MAX_MOVES];
  Move* const end = gen_moves(s.board, list);
  limits.searchmoves = {end[-1], end[-2], end[-3]};
  const SearchResult result = run(QUEENS_FEN, limits, [] { return true; });
  EXPECT_NE(std::find(limits.searchmoves.begin(), limits.searchmoves.end(), result.best), limits.searchmoves.end())
      << text(result.best);
}

TEST_F(FirstIteration, ANodeBudgetLetsItFinish) {
  SearchLimits limits;
  limits.nodes = 1;
  const SearchResult result = run(QUEENS_FEN, limits, [] { return false; });
  EXPECT_EQ(result.depth, 1);
  EXPECT_EQ(lines_of_depth(1), QUEENS_MOVES);
}

// What a first iteration that completes prints does not depend on how often
// the search looks at its limits: the same lines, scores and moves when it
// looks at every node.
TEST_F(FirstIteration, ACompletedOneDoesNotDependOnTheLooksAtTheLimits) {
  SearchLimits limits;
  limits.depth = 1;
  const SearchResult looked = run(QUEENS_FEN, limits, [] { return false; });
  const std::vector<std::string> looked_lines = lines;
  t.table.clear();
  s.history.clear();
  s.refutations.clear();
  const SearchResult every_node = run(QUEENS_FEN, limits, [] { return false; }, 1);
  EXPECT_EQ(looked.best, every_node.best);
  EXPECT_EQ(looked.ponder, every_node.ponder);
  EXPECT_EQ(looked.score, every_node.score);
  ASSERT_EQ(looked_lines.size(), lines.size());
  ASSERT_EQ(lines_of_depth(1), QUEENS_MOVES);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(field(looked_lines[i], "multipv"), field(lines[i], "multipv"));
    EXPECT_EQ(field(looked_lines[i], "cp"), field(lines[i], "cp"));
    EXPECT_EQ(looked_lines[i].substr(looked_lines[i].find(" pv ")), lines[i].substr(lines[i].find(" pv ")));
  }
}

}  // namespace
