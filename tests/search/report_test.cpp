// What a search reports, kept as values by a reporter of the test's own.
#include "search/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "front/engine.h"
#include "movegen/movegen.h"
#include "search/test_search.h"

namespace {

// Line reports must outlive the call that delivers them, so checks made after the search read the
// moves from this struct's pv, not from report.pv.
struct KeptLine {
  LineReport report;
  std::vector<Move> pv;  // the report's own is valid during the call only
};

class KeepingReporter : public SearchReporter {
 public:
  std::vector<KeptLine> lines;
  std::vector<SearchCounts> counts_lines;
  int current_moves = 0;
  // One entry for each report of a root without moves, in order of arrival: true for checkmate,
  // false for stalemate.
  std::vector<bool> no_moves;

  void line(const LineReport& report) override { lines.push_back({report, {report.pv.begin(), report.pv.end()}}); }
  void counts(const SearchCounts& counts) override { counts_lines.push_back(counts); }
  void current_move(const CurrentMoveReport&) override { ++current_moves; }
  void no_move(bool checkmated) override { no_moves.push_back(checkmated); }
};

class SearchReport : public testing::Test {
 protected:
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  KeepingReporter kept;

  void SetUp() override { engine->table.resize(uint64_t(4) << 20); }

  // Nothing empties `kept` between calls, so a test that searches twice finds the reports of both
  // searches in it, in order. Without an input, the last numeric argument is 0.
  SearchResult search(const char* fen, const SearchLimits& limits, SearchInput* input = nullptr) {
    set_fen(engine->board, fen);
    SearchSignals signals;
    return engine->threads.search(engine->board, limits, engine->table, signals, input, input ? 256 : 0, &kept);
  }
};

TEST_F(SearchReport, EachIterationReportsItsLinesBestFirst) {
  SearchLimits limits;
  limits.depth = 6;
  limits.multipv = 3;
  const SearchResult result = search(START_FEN, limits);
  std::vector<const KeptLine*> exact;
  // Bounds from failed aspiration searches may come between the exact lines and would upset the
  // indexing below, so they are left out.
  for (const KeptLine& k : kept.lines)
    if (k.report.bound == Bound::Exact) exact.push_back(&k);
  ASSERT_EQ(exact.size(), 6u * 3);
  Board b;
  set_fen(b, START_FEN);
  Move legal[MAX_MOVES];
  Move* const end = gen_moves(b, legal);
  uint64_t nodes = 0;
  for (int depth = 1; depth <= 6; ++depth) {
    SCOPED_TRACE(depth);
    std::set<Move> first_moves;
    for (int k = 0; k < 3; ++k) {
      // Three exact lines per depth, in order: depth 2 with k = 1 gives index 3 * 1 + 1 = 4, the
      // fifth line.
      const KeptLine& line = *exact[3 * (depth - 1) + k];
      EXPECT_EQ(line.report.depth, depth);
      EXPECT_EQ(line.report.multipv, k + 1);
      EXPECT_GE(line.report.seldepth, depth);
      if (k) {
        EXPECT_LE(line.report.score, exact[3 * (depth - 1) + k - 1]->report.score);
      }
      ASSERT_FALSE(line.pv.empty());
      EXPECT_NE(std::find(legal, end, line.pv[0]), end);
      first_moves.insert(line.pv[0]);
      // The count runs on from one depth to the next, so `nodes` is set outside both loops; equal
      // counts are allowed.
      EXPECT_GE(line.report.counts.nodes, nodes);
      nodes = line.report.counts.nodes;
      EXPECT_FALSE(line.report.counts.tb_hits);  // no tables loaded
    }
    // A move leading two lines of the same depth would be kept once in the set and leave fewer
    // than 3.
    EXPECT_EQ(first_moves.size(), 3u);
  }
  // The answer is the last iteration's first line.
  const KeptLine& last_best = *exact[3 * 5];
  EXPECT_EQ(result.best, last_best.pv[0]);
  EXPECT_EQ(result.ponder, last_best.pv.size() > 1 ? last_best.pv[1] : Move(0));
  EXPECT_EQ(kept.current_moves, 0);
  EXPECT_TRUE(kept.counts_lines.empty());
}

TEST_F(SearchReport, AStoppedSearchAnswersWithItsBestReportedLine) {
  SearchLimits limits;
  limits.multipv = 3;
  // No depth is set, so this condition is what ends the search. Bounds count among the nine lines
  // too, so the stop may fall in the middle of an iteration.
  StopWhen stop([this] { return kept.lines.size() >= 9; });
  const SearchResult result = search(START_FEN, limits, &stop);
  ASSERT_GE(kept.lines.size(), 9u);
  // Searching from the back finds the latest report of the first line, which later lines with a
  // higher multipv may follow.
  const auto best = std::find_if(kept.lines.rbegin(), kept.lines.rend(),
                                 [](const KeptLine& k) { return k.report.multipv == 1; });
  ASSERT_NE(best, kept.lines.rend());
  EXPECT_EQ(result.best, best->pv[0]);
}

TEST_F(SearchReport, NoMoveIsReportedAsMateOrStalemate) {
  SearchLimits limits;
  limits.depth = 3;
  search("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", limits);  // stalemate
  search("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", limits);  // checkmate
  EXPECT_EQ(kept.no_moves, (std::vector<bool>{false, true}));
  EXPECT_TRUE(kept.lines.empty());
}

}  // namespace
