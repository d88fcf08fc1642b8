// A search ended just after the bound of a failed aspiration search: the
// last line the GUI is shown is the one the answer plays, with its exact
// score where the search has one, and the answer's ponder move is that
// line's second move.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "front/reply_lines.h"
#include "search/test_search.h"

namespace {

// Hands the reports on, and says "stop" at the first failed aspiration
// search's bound of the wanted kind.
class StopAtBound final : public SearchReporter {
 public:
  StopAtBound(SearchReporter& reports, SearchSignals& signals, Bound wanted)
      : reports_(reports), signals_(signals), wanted_(wanted) {}

  bool stopped = false;

  void line(const LineReport& report) override {
    reports_.line(report);
    if (report.role == LineRole::Progress && report.bound == wanted_ && !stopped) {
      stopped = true;
      signals_.request_stop();
    }
  }
  void counts(const SearchCounts& counts) override { reports_.counts(counts); }
  void current_move(const CurrentMoveReport& report) override { reports_.current_move(report); }
  void no_move(bool checkmated) override { reports_.no_move(checkmated); }
  void best_move(Move best, Move ponder) override { reports_.best_move(best, ponder); }

 private:
  SearchReporter& reports_;
  SearchSignals& signals_;
  const Bound wanted_;
};

// The words of a line from "depth" up to "seldepth", and from "score" up to
// "nodes" and from "pv" on: what a reminder repeats of a line.
std::string repeated_part(const std::string& line) {
  const size_t score = line.find(" score "), nodes = line.find(" nodes "), pv = line.find(" pv ");
  if (score == std::string::npos || nodes == std::string::npos || pv == std::string::npos) return line;
  return line.substr(0, line.find(" seldepth ")) + line.substr(score, nodes - score) + line.substr(pv);
}

std::vector<std::string> pv_of(const std::string& line) {
  std::vector<std::string> moves;
  const size_t at = line.find(" pv ");
  if (at == std::string::npos) return moves;
  std::istringstream words(line.substr(at + 4));
  for (std::string m; words >> m;) moves.push_back(m);
  return moves;
}

bool is_bound(const std::string& line) { return line.find("bound ") != std::string::npos; }

// Positions whose searches fail their aspiration windows early, both ways;
// two of the last three fail high first on a move other than the best so far.
constexpr const char* FENS[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "rq3rk1/ppp2ppp/1bnpb3/3N2B1/3NP3/7P/PPPQ1PP1/2KR3R w - - 7 14",
    "r1bq1r1k/1pp1n1pp/1p1p4/4p2Q/4Pp2/1BNP4/PPP2PPP/3R1RK1 w - - 2 14",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "2r5/8/1n6/1P1p1pkp/p2P4/R1P1PKP1/8/1R6 w - - 0 1",
    "rnb1kb1r/ppp2ppp/1q2p3/4P3/2P1Q3/5N2/PP1P1PPP/R1B1KB1R b KQkq - 0 1",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22",
    "6k1/5pp1/7p/p1p2n1P/P4N2/6P1/1P3P1K/8 w - - 0 35",
};

class AnswerLine : public testing::TestWithParam<Bound> {
 protected:
  TestSearch t;
  Searcher& s = *t.searcher;

  // Searches the position as SearchThreads::start() sets a search up, with
  // one thread that looks at its limits at every node, so that it stops at
  // the node after the bound; the lines printed.
  std::vector<std::string> run(const char* fen, SearchResult& result, bool& stopped) {
    set_fen(s.board, fen);
    SearchLimits limits;
    limits.depth = 12;
    t.shared.limits = limits;
    t.shared.settings = {.check_interval = 1};
    t.shared.budget = allocate_time(limits, 0);
    StopAtBound reporter(*t.info, t.shared.signals, GetParam());
    t.shared.reporter = &reporter;
    t.shared.signals.reset(false);
    t.shared.start = t.shared.signals.budget_start();
    t.shared.finished = false;
    t.table.clear();
    t.table.new_search();
    testing::internal::CaptureStdout();
    result = s.iterate();
    t.shared.reporter = t.info.get();
    stopped = reporter.stopped;
    return lines_of(testing::internal::GetCapturedStdout());
  }
};

TEST_P(AnswerLine, IsTheLastOneShownAndExactWhereTheSearchHasIt) {
  int reminded = 0, new_moves = 0;
  for (const char* fen : FENS) {
    SCOPED_TRACE(fen);
    SearchResult result;
    bool stopped = false;
    const std::vector<std::string> lines = run(fen, result, stopped);
    if (!stopped) continue;
    ASSERT_GE(lines.size(), 3u);
    const std::string& last = lines.back();
    const std::string& bound = lines[lines.size() - 2];
    ASSERT_TRUE(is_bound(bound)) << bound;
    std::string exact;  // the last completed iteration's line
    for (const std::string& line : lines)
      if (&line != &last && !is_bound(line)) exact = line;
    ASSERT_FALSE(exact.empty());
    const std::vector<std::string> pv = pv_of(last);
    ASSERT_FALSE(pv.empty()) << last;
    EXPECT_EQ(pv[0], move_to_text(s.board, result.best)) << last;
    if (pv.size() > 1) {
      EXPECT_EQ(pv[1], move_to_text(s.board, result.ponder)) << last;
    }
    if (GetParam() == Bound::Lower && pv_of(bound)[0] != pv_of(exact)[0]) {
      // A new move proven only by a failed-high search: its bound is all
      // there is, and it is the answer.
      ++new_moves;
      EXPECT_EQ(repeated_part(last), repeated_part(bound)) << last;
    } else {
      EXPECT_EQ(repeated_part(last), repeated_part(exact)) << last;
      ++reminded;
    }
  }
  EXPECT_GT(reminded, 0) << "no position failed its window on the move it kept";
  if (GetParam() == Bound::Lower) {
    EXPECT_GT(new_moves, 0) << "no position failed high on a new move";
  }
}

INSTANTIATE_TEST_SUITE_P(Bounds, AnswerLine, testing::Values(Bound::Upper, Bound::Lower),
                         [](const testing::TestParamInfo<Bound>& info) {
                           return info.param == Bound::Upper ? "FailedLow" : "FailedHigh";
                         });

}  // namespace
