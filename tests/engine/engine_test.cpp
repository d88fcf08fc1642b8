// The engine driven through its verbs, with what its searches report kept as
// values by a reporter of the test's own.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "movegen/movegen.h"

namespace {

struct KeptLine {
  LineReport report;
  std::vector<Move> pv;  // the report's own is valid during the call only
};

// Written by the search's thread, read by the test's once wait() has returned.
class KeepingReporter : public SearchReporter {
 public:
  std::vector<KeptLine> lines;
  std::vector<SearchCounts> counts_lines;
  std::vector<CurrentMoveReport> current_moves;
  std::vector<bool> no_moves;
  std::vector<std::pair<Move, Move>> answers;
  std::atomic<bool> answered{false};
  // Called after each line is kept.
  std::function<void()> after_line = [] {};

  void line(const LineReport& report) override {
    lines.push_back({report, {report.pv.begin(), report.pv.end()}});
    after_line();
  }
  void counts(const SearchCounts& counts) override { counts_lines.push_back(counts); }
  void current_move(const CurrentMoveReport& report) override { current_moves.push_back(report); }
  void no_move(bool checkmated) override { no_moves.push_back(checkmated); }
  void best_move(Move best, Move ponder) override {
    answers.emplace_back(best, ponder);
    answered = true;
  }
};

class EngineSearch : public testing::Test {
 protected:
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  KeepingReporter kept;

  void SetUp() override { engine->resize({.hash_mb = 4, .threads = 1}); }

  SearchResult search(const char* fen, const SearchLimits& limits) {
    EXPECT_EQ(engine->set_position(fen), std::nullopt) << fen;
    engine->start_search(limits, kept);
    return engine->wait();
  }
};

TEST_F(EngineSearch, EachIterationReportsItsLinesBestFirst) {
  SearchLimits limits;
  limits.depth = 6;
  engine->configure({.multipv = 3});
  const SearchResult result = search(START_FEN, limits);
  std::vector<const KeptLine*> exact;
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
      EXPECT_GE(line.report.counts.nodes, nodes);
      nodes = line.report.counts.nodes;
      EXPECT_FALSE(line.report.counts.tb_hits);  // no tables loaded
    }
    EXPECT_EQ(first_moves.size(), 3u);
  }
  // The answer is the last iteration's first line.
  const KeptLine& last_best = *exact[3 * 5];
  EXPECT_EQ(result.best, last_best.pv[0]);
  EXPECT_EQ(result.ponder, last_best.pv.size() > 1 ? last_best.pv[1] : Move(0));
  EXPECT_TRUE(kept.counts_lines.empty());
  // Each root move of each iteration, each line's from its own place on.
  ASSERT_FALSE(kept.current_moves.empty());
  for (const CurrentMoveReport& c : kept.current_moves) {
    EXPECT_NE(std::find(legal, end, c.move), end);
    EXPECT_GE(c.number, 1);
    EXPECT_LE(c.number, end - legal);
  }
  EXPECT_EQ(kept.answers, (std::vector<std::pair<Move, Move>>{{result.best, result.ponder}}));
}

TEST_F(EngineSearch, AStoppedSearchAnswersWithItsBestReportedLine) {
  engine->configure({.multipv = 3});
  kept.after_line = [this] {
    if (kept.lines.size() >= 9) engine->stop();
  };
  const SearchResult result = search(START_FEN, {});
  ASSERT_GE(kept.lines.size(), 9u);
  const auto best = std::find_if(kept.lines.rbegin(), kept.lines.rend(),
                                 [](const KeptLine& k) { return k.report.multipv == 1; });
  ASSERT_NE(best, kept.lines.rend());
  EXPECT_EQ(result.best, best->pv[0]);
  EXPECT_EQ(kept.answers.size(), 1u);
}

// A ponder search that has ended by itself holds its answer until the
// ponderhit, and "go infinite" until the stop; stop() ends a search that
// has not.
TEST_F(EngineSearch, TheAnswerWaitsForPonderhitOrStop) {
  const struct {
    bool ponder, infinite;
    int depth;
    bool ponderhit;
  } cases[] = {{true, false, 2, true}, {true, false, 2, false}, {false, true, 2, false}, {true, false, 0, true},
               {false, true, 0, false}};
  for (const auto& c : cases) {
    KeepingReporter reporter;
    SearchLimits limits;
    limits.ponder = c.ponder;
    limits.infinite = c.infinite;
    limits.depth = c.depth;
    limits.time = 60000;
    engine->start_search(limits, reporter);
    // Time for a depth-2 search to end by itself many times over; a slow
    // machine only makes the test weaker.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(reporter.answered) << c.ponder << c.depth;
    if (c.ponderhit) {
      engine->ponderhit();
      if (c.depth == 0) {
        // Now on the clock of 60 s, which it does not use up at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(reporter.answered);
        engine->stop();
      }
    } else {
      engine->stop();
    }
    const SearchResult result = engine->wait();
    EXPECT_TRUE(reporter.answered);
    EXPECT_EQ(reporter.answers, (std::vector<std::pair<Move, Move>>{{result.best, result.ponder}}));
    EXPECT_NE(result.best, 0);
  }
}

// stop() and ponderhit() from a thread of their own, as the command loop
// calls them, at every moment of a search, at one and at eight threads: one
// answer each, a legal move. ThreadSanitizer watches the rest in its build.
class EngineThreadRaces : public testing::TestWithParam<int> {};

TEST_P(EngineThreadRaces, StopAndPonderhitAtEveryMoment) {
  Engine engine;
  engine.resize({.hash_mb = 4, .threads = GetParam()});
  ASSERT_EQ(engine.set_position(START_FEN, std::vector<std::string>{"d2d4"}), std::nullopt);
  Move legal[MAX_MOVES];
  Move* const end = gen_moves(engine.position(), legal);
  const struct {
    bool ponder, infinite;
    int depth;
  } searches[] = {{false, true, 0}, {false, false, 4}, {true, false, 3}, {true, false, 0}};
  for (const auto& search : searches) {
    for (const int delay_us : {0, 30, 300, 3000, 20000}) {
      SCOPED_TRACE(std::to_string(search.depth) + (search.ponder ? " ponder" : "") + " after " +
                   std::to_string(delay_us) + " us");
      KeepingReporter reporter;
      SearchLimits limits;
      limits.ponder = search.ponder;
      limits.infinite = search.infinite;
      limits.depth = search.depth;
      limits.time = 100;
      engine.start_search(limits, reporter);
      std::thread gui([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        if (search.ponder) engine.ponderhit();
        engine.stop();
        // Once more, as a GUI may send it after the answer.
        engine.stop();
      });
      const SearchResult result = engine.wait();
      gui.join();
      EXPECT_EQ(reporter.answers, (std::vector<std::pair<Move, Move>>{{result.best, result.ponder}}));
      EXPECT_NE(std::find(legal, end, result.best), end);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, EngineThreadRaces, testing::Values(1, 8));

TEST_F(EngineSearch, NoMoveIsReportedAsMateOrStalemate) {
  SearchLimits limits;
  limits.depth = 3;
  search("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", limits);  // stalemate
  search("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", limits);  // checkmate
  EXPECT_EQ(kept.no_moves, (std::vector<bool>{false, true}));
  EXPECT_TRUE(kept.lines.empty());
  EXPECT_EQ(kept.answers, (std::vector<std::pair<Move, Move>>{{0, 0}, {0, 0}}));
}

TEST(EnginePosition, ARefusedFenOrMoveComesBackAsAnError) {
  Engine engine;
  ASSERT_EQ(engine.set_position(START_FEN, std::vector<std::string>{"e2e4", "e7e5"}), std::nullopt);
  const std::string played = get_fen(engine.position());
  const std::optional<PositionError> fen = engine.set_position("8/8/8/8/8/8/8/8 w - - 0 1");
  ASSERT_TRUE(fen);
  EXPECT_EQ(fen->kind, PositionError::Kind::FEN);
  EXPECT_FALSE(fen->text.empty());
  EXPECT_EQ(get_fen(engine.position()), played);
  const std::optional<PositionError> move = engine.set_position(START_FEN, std::vector<std::string>{"d2d4", "d2d4"});
  ASSERT_TRUE(move);
  EXPECT_EQ(move->kind, PositionError::Kind::MOVE);
  EXPECT_EQ(move->text, "d2d4");
  EXPECT_EQ(engine.position().st - engine.position().states, 1);
}

TEST(StrengthLimit, NodeBudgets) {
  const struct {
    int32_t elo;
    uint64_t nodes;
  } cases[] = {{1500, 256}, {1600, 433}, {1800, 1526}, {2000, 5975}, {2400, 108902}, {2700, 1064512}};
  for (const auto& c : cases) EXPECT_EQ(strength_node_budget(c.elo), c.nodes) << c.elo;
}


}  // namespace
