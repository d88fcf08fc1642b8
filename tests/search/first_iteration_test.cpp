// A search ended inside its first iteration by "stop" or the clock: the move
// proven best so far, else the first of the root list, and the lines that
// were completed. A node budget still lets that iteration finish.
#include <gtest/gtest.h>

#include <algorithm>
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

  // Searches the position as SearchThreads::search() sets a search up, with
  // one thread, printing to `lines`.
  SearchResult run(const std::string& fen, const SearchLimits& limits, SearchInput* input,
                   uint64_t poll_interval = 256) {
    set_fen(s.board, fen);
    t.shared.limits = limits;
    t.shared.budget = allocate_time(limits);
    t.shared.input = input;
    t.shared.poll_interval = poll_interval;
    t.signals.reset(limits.ponder);
    t.shared.start = t.signals.budget_start;
    t.shared.finished = false;
    t.table.new_search();
    testing::internal::CaptureStdout();
    const SearchResult result = s.iterate();
    lines = lines_of(testing::internal::GetCapturedStdout());
    // A slow build reaches the three seconds after which the root's current
    // move is reported: those lines are left out, the tests read the rest.
    std::erase_if(lines, [](const std::string& line) { return line.find(" currmove ") != std::string::npos; });
    return result;
  }

  static SearchLimits all_lines() {
    SearchLimits limits;
    limits.multipv = 256;
    return limits;
  }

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
  StopWhen input([] { return true; });
  const SearchResult result = run(QUEENS_FEN, all_lines(), &input);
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
    // The move proven best so far, whose line the GUI was shown.
    EXPECT_EQ(field(last, "depth"), 1) << last;
    EXPECT_NE(last.find(" lowerbound "), std::string::npos) << last;
    EXPECT_EQ(first_pv_move(last), text(result.best)) << last;
  }
}

TEST_F(FirstIteration, StopInALaterLineReportsTheCompletedLinesBestFirst) {
  StopWhen input([this] { return s.line_index >= 3; });
  const SearchResult result = run(QUEENS_FEN, all_lines(), &input);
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
  SearchLimits limits = all_lines();
  limits.movetime = 1;
  StopWhen input([] { return false; });
  const SearchResult result = run(QUEENS_FEN, limits, &input);
  EXPECT_EQ(result.depth, 0);
  EXPECT_LT(lines_of_depth(1), QUEENS_MOVES);
  EXPECT_EQ(result.best, s.root_moves[0].move);
}

TEST_F(FirstIteration, SearchmovesKeepTheAnswerAmongThem) {
  SearchLimits limits = all_lines();
  set_fen(s.board, QUEENS_FEN);
  Move list[MAX_MOVES];
  Move* const end = gen_moves(s.board, list);
  limits.searchmoves = {end[-1], end[-2], end[-3]};
  StopWhen input([] { return true; });
  const SearchResult result = run(QUEENS_FEN, limits, &input);
  EXPECT_NE(std::find(limits.searchmoves.begin(), limits.searchmoves.end(), result.best), limits.searchmoves.end())
      << text(result.best);
}

TEST_F(FirstIteration, ANodeBudgetLetsItFinish) {
  SearchLimits limits = all_lines();
  limits.nodes = 1;
  StopWhen input([] { return false; });
  const SearchResult result = run(QUEENS_FEN, limits, &input);
  EXPECT_EQ(result.depth, 1);
  EXPECT_EQ(lines_of_depth(1), QUEENS_MOVES);
}

// What a first iteration that completes prints does not depend on whether
// the search looks at its input: the same lines, scores and moves as a
// bench search's, which never looks.
TEST_F(FirstIteration, ACompletedOneIsAsTheBenchSearchesIt) {
  SearchLimits limits = all_lines();
  limits.depth = 1;
  StopWhen never([] { return false; });
  const SearchResult looked = run(QUEENS_FEN, limits, &never);
  const std::vector<std::string> looked_lines = lines;
  t.table.clear();
  s.history.clear();
  s.refutations.clear();
  const SearchResult bench = run(QUEENS_FEN, limits, nullptr, 0);
  EXPECT_EQ(looked.best, bench.best);
  EXPECT_EQ(looked.ponder, bench.ponder);
  EXPECT_EQ(looked.score, bench.score);
  ASSERT_EQ(looked_lines.size(), lines.size());
  ASSERT_EQ(lines_of_depth(1), QUEENS_MOVES);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(field(looked_lines[i], "multipv"), field(lines[i], "multipv"));
    EXPECT_EQ(field(looked_lines[i], "cp"), field(lines[i], "cp"));
    EXPECT_EQ(looked_lines[i].substr(looked_lines[i].find(" pv ")), lines[i].substr(lines[i].find(" pv ")));
  }
}

}  // namespace
