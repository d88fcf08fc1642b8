// The commands of a search, with four threads: they must behave as with one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "front/engine_process.h"
#include "front/first_iteration.h"
#include "front/reply_lines.h"
#include "search/tablebase.h"

namespace {

// Runs the search commands against an engine with four threads. For each test the fixture starts a
// new process, sets the option and waits for `readyok`, so the option has been handled before the
// test's first command. The tests then end searches by limit, `stop`, `ponderhit` or `quit`, and
// most wait for the `bestmove` that closes each search.
class ThreadsProtocol : public testing::Test {
 protected:
  EngineProcess engine;

  void SetUp() override {
    engine.send("setoption name Threads value 4\nisready");
    ASSERT_EQ(engine.read_until("readyok").back(), "readyok");
  }

  // The long default suits searches that end by their own limit; after `stop` or `ponderhit`
  // callers pass 5000 so that a late answer fails. ASSERT leaves only this helper, and the calling
  // test goes on.
  void expect_bestmove(int timeout_ms = 20000) {
    const auto lines = engine.read_until("bestmove", timeout_ms);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
  }
};

TEST_F(ThreadsProtocol, DepthAndNodeLimits) {
  engine.send("position startpos moves e2e4\ngo depth 9");
  auto lines = engine.read_until("bestmove");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(starts_with(lines.back(), "bestmove "));
  EXPECT_EQ(field(lines[lines.size() - 2], "depth"), 9);

  // The budget covers all threads; each may overrun it by a few polls.
  engine.send("position startpos\ngo nodes 50000");
  lines = engine.read_until("bestmove");
  ASSERT_TRUE(starts_with(lines.back(), "bestmove "));
  for (const std::string& line : lines) {
    if (starts_with(line, "info")) {
      // Four threads, each up to four polls of 256 nodes late, give 4096 nodes on top: at most
      // 54096.
      EXPECT_LE(field(line, "nodes"), 50000 + 4 * 4 * 256) << line;
    }
  }
}

// Queen against king: one thread shows the mate at depth 13. The helpers'
// shallow bounds once overwrote the deep entries of the positions the main
// thread reached through transpositions, and four threads took ten times the
// nodes to that depth, some without the mate.
TEST_F(ThreadsProtocol, APawnlessMateIsFoundAtTheDepthOneThreadFindsIt) {
  engine.send("position fen 8/8/4k3/8/8/8/8/4K2Q w - - 0 1\ngo depth 13");
  const auto lines = engine.read_until("bestmove", 300000);
  ASSERT_GE(lines.size(), 2u);
  ASSERT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
  const std::string& last = lines[lines.size() - 2];
  EXPECT_EQ(field(last, "depth"), 13) << last;
  EXPECT_NE(last.find(" score mate "), std::string::npos) << last;
}

// Every thread probes the tables below the root; only the main one probes the root.
TEST_F(ThreadsProtocol, TablebasesInEveryThread) {
  if (!tablebases_supported()) GTEST_SKIP() << "built without the tablebase library";
  engine.send(std::string("setoption name SyzygyPath value ") + KELVARIN_SYZYGY_DATA);
  ASSERT_TRUE(starts_with(engine.read_until("info string Syzygy:").back(), "info string Syzygy: 35 "));
  // Queen against knight: won, but six of the queen's moves let the knight draw.
  engine.send("position fen 8/8/8/8/8/1k6/3n4/K1Q5 w - - 0 1\ngo depth 12");
  const auto lines = engine.read_until("bestmove");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_GT(field(lines[lines.size() - 2], "tbhits"), 0) << lines[lines.size() - 2];
  // The other six queen moves, c1b1, c1a3, c1f1, c1c2, c1c3 and c1c4, put the queen where the king
  // or the knight can take it.
  const std::vector<std::string> winning = {"c1d1", "c1e1", "c1g1", "c1h1", "c1b2",
                                            "c1d2", "c1c5", "c1c6", "c1c7", "c1c8"};
  // `bestmove ` is nine characters long, and a queen's move is four.
  const std::string best = lines.back().substr(9, 4);
  EXPECT_NE(std::find(winning.begin(), winning.end(), best), winning.end()) << lines.back();
}

// Endings of three to six pieces: the larger ones reach the tables through captures.
TEST_F(ThreadsProtocol, ManyShortSearchesWithTablesNeverCrash) {
  if (!tablebases_supported()) GTEST_SKIP() << "built without the tablebase library";
  const char* const positions[] = {
      "8/8/8/4k3/8/2n5/3P4/3K1R2 w - - 0 1", "8/8/3k4/2r1n3/3P1B2/4K3/8/8 w - - 0 1",
      "8/8/8/8/8/1k6/3n4/K1Q5 w - - 0 1",    "8/8/8/8/3k4/2R1P3/8/K7 b - - 0 1",
      "8/2k5/8/3pP3/8/8/5K2/8 w - d6 0 1",   "8/8/1k6/8/2N5/8/4K3/7B b - - 0 1",
  };
  for (const char* threads : {"2", "5", "8"}) {
    SCOPED_TRACE(threads);
    engine.send(std::string("setoption name Threads value ") + threads);
    for (int round = 0; round < 3; ++round)
      for (const char* fen : positions) {
        // Each load starts the library afresh, so every search meets tables no thread has read yet.
        engine.send(std::string("setoption name SyzygyPath value ") + KELVARIN_SYZYGY_DATA + "\nposition fen " + fen +
                    "\ngo nodes 20000");
        expect_bestmove();
      }
  }
  engine.send("isready");
  EXPECT_EQ(engine.read_until("readyok").back(), "readyok");
}

TEST_F(ThreadsProtocol, MovetimeAndTheClock) {
  for (const char* go : {"go movetime 300", "go wtime 2000 btime 2000"}) {
    engine.send(std::string("position startpos\n") + go);
    const auto lines = engine.read_until("bestmove");
    ASSERT_GE(lines.size(), 2u) << go;
    EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << go;
    // Below the 2000 ms on the clock, with slack above the 300 ms of the first case.
    EXPECT_LT(field(lines[lines.size() - 2], "time"), 1500) << go;
  }
}

TEST_F(ThreadsProtocol, InfiniteIsreadyAndStop) {
  engine.send("position startpos\ngo infinite");
  pause_ms(200);
  engine.send("isready");
  const auto before = engine.read_until("readyok");
  EXPECT_EQ(before.back(), "readyok");
  // `isready` must be answered during the search without ending it; a `bestmove` here would mean
  // the search had stopped by itself.
  EXPECT_FALSE(has_line_starting(before, "bestmove"));
  engine.send("stop");
  expect_bestmove(5000);
}

TEST_F(ThreadsProtocol, PonderThenPonderhit) {
  engine.send("position startpos moves e2e4\ngo ponder wtime 1000 btime 1000");
  // This wait is meant to run out: while pondering, the engine may not answer, even though the
  // `go` named clock times.
  EXPECT_FALSE(has_line_starting(engine.read_until("bestmove", 500), "bestmove"));
  engine.send("ponderhit");
  expect_bestmove(5000);
}

TEST_F(ThreadsProtocol, GoAndStopPairsInOneWrite) {
  // Each `go` owes exactly one `bestmove`, so the second pair must wait its turn and neither
  // `stop` may be lost or end both searches.
  engine.send("go infinite\nstop\ngo infinite\nstop");
  expect_bestmove(5000);
  expect_bestmove(5000);
}

TEST_F(ThreadsProtocol, QuitDuringASearch) {
  engine.send("position startpos\ngo infinite");
  pause_ms(200);
  engine.send("quit");
  // `quit` comes with no `stop` before it, so it must end the running threads itself for the
  // process to exit with status 0.
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST_F(ThreadsProtocol, ChangingTheCountBetweenSearches) {
  // Starting from four, the count goes down, up and down again, so threads are both removed and
  // added between searches.
  for (const char* count : {"1", "3", "2"}) {
    engine.send(std::string("setoption name Threads value ") + count + "\nposition startpos\ngo depth 6");
    expect_bestmove();
  }
}

// The main thread answers in its first iteration while the helpers may still
// be searching: the next search waits for them.
TEST_F(ThreadsProtocol, StopInTheFirstIteration) {
  engine.send(std::string("setoption name MultiPV value 256\nposition fen ") + QUEENS_FEN + "\ngo infinite\nstop");
  expect_stopped_in_first_iteration(engine.read_until("bestmove", ANSWER_TIMEOUT_MS));
  engine.send("go movetime 10");
  expect_stopped_in_first_iteration(engine.read_until("bestmove", ANSWER_TIMEOUT_MS));
  engine.send("setoption name MultiPV value 1\ngo depth 2");
  const auto lines = engine.read_until("bestmove", ANSWER_TIMEOUT_MS);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
  EXPECT_EQ(field(lines[lines.size() - 2], "depth"), 2) << lines[lines.size() - 2];
}

// "bestmove" does not wait for the helpers; what comes after it, in the same
// write, changes what they read: the table's size and contents, the thread
// count, the next search's position and limits. Each waits until the helpers
// have left (a helper reading a freed table is what the sanitizer builds
// would catch here). A search to depth 1 ends at once, when the helpers have
// hardly started. The "isready" is answered at once, maybe while the first
// search still runs, and in any case before the second.
TEST_F(ThreadsProtocol, CommandsRightAfterTheAnswer) {
  engine.send(
      "position startpos\ngo depth 1\nsetoption name Hash value 2\nisready\nucinewgame\n"
      "setoption name Clear Hash\nsetoption name Threads value 8\nposition startpos moves e2e4\ngo depth 1\n"
      "setoption name Hash value 4\nsetoption name Threads value 3\ngo depth 1\nucinewgame\ngo nodes 20000");
  auto lines = engine.read_until("bestmove", ANSWER_TIMEOUT_MS);
  ASSERT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
  if (!has_line_starting(lines, "readyok")) {
    lines = engine.read_until("readyok", ANSWER_TIMEOUT_MS);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "readyok");
    EXPECT_FALSE(has_line_starting(lines, "bestmove ")) << "a later search answered before the isready ahead of it";
  }
  for (int search = 0; search < 3; ++search) {
    lines = engine.read_until("bestmove", ANSWER_TIMEOUT_MS);
    ASSERT_FALSE(lines.empty());
    ASSERT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
  }
  // The budget covers all three threads; each may overrun it by a few polls.
  for (const std::string& line : lines)
    if (starts_with(line, "info")) {
      EXPECT_LE(field(line, "nodes"), 20000 + 3 * 4 * 256) << line;
    }
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(ANSWER_TIMEOUT_MS), 0);
}

// Many more threads than any machine's cores: every search is answered, and
// the next one starts only once the last one's helpers have left.
TEST_F(ThreadsProtocol, FarMoreThreadsThanCores) {
  engine.send("setoption name Threads value 64\nisready");
  ASSERT_EQ(engine.read_until("readyok", ANSWER_TIMEOUT_MS).back(), "readyok");
  for (const char* go : {"go movetime 30", "go infinite\nstop", "go depth 4", "go nodes 5000"}) {
    engine.send(std::string("position startpos\n") + go);
    const auto lines = engine.read_until("bestmove", ANSWER_TIMEOUT_MS);
    ASSERT_FALSE(lines.empty()) << go;
    EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << go << ": " << lines.back();
  }
  engine.send("go infinite");
  pause_ms(100);
  engine.send("quit");
  EXPECT_TRUE(starts_with(engine.read_until("bestmove", ANSWER_TIMEOUT_MS).back(), "bestmove "));
  EXPECT_EQ(engine.wait_exit(ANSWER_TIMEOUT_MS), 0);
}

}  // namespace
