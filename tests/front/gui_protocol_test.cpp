// What GUIs rely on while a search runs: commands answered or kept, pondering,
// "go infinite" waiting for "stop", and the program ending with its GUI.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "front/engine_process.h"
#include "front/reply_lines.h"

namespace {

// Black's king on a8 has one move, Kb8: the search ends after its first iteration.
constexpr const char* ONE_LEGAL_MOVE = "position fen k7/8/1K6/8/8/8/8/7R b - - 0 1";

TEST(GuiProtocol, IsreadyDuringASearchIsAnsweredAndTheSearchGoesOn) {
  EngineProcess engine;
  engine.send("go infinite");
  pause_ms(100);
  engine.send("isready");
  const auto before = engine.read_until("readyok");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.back(), "readyok");
  EXPECT_FALSE(has_line_starting(before, "bestmove"));
  engine.send("stop");
  EXPECT_TRUE(starts_with(engine.read_until("bestmove").back(), "bestmove "));
}

TEST(GuiProtocol, QuitDuringASearchEndsTheProgram) {
  EngineProcess engine;
  engine.send("go infinite");
  pause_ms(100);
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(GuiProtocol, EndOfInputDuringASearchEndsTheProgram) {
  EngineProcess engine;
  engine.send("go infinite");
  pause_ms(100);
  engine.close_input();
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(GuiProtocol, InfiniteAnswersOnlyAfterStopEvenWhenTheSearchEnded) {
  EngineProcess engine;
  engine.send(std::string(ONE_LEGAL_MOVE) + "\ngo infinite");
  EXPECT_FALSE(has_line_starting(engine.read_until("bestmove", 500), "bestmove"));
  engine.send("stop");
  EXPECT_TRUE(starts_with(engine.read_until("bestmove").back(), "bestmove a8b8"));
}

TEST(GuiProtocol, PonderWaitsForPonderhitThenSearchesOnTheClock) {
  EngineProcess engine;
  // A normal search on this clock would end within milliseconds.
  engine.send("position startpos moves e2e4\ngo ponder wtime 300 btime 300");
  EXPECT_FALSE(has_line_starting(engine.read_until("bestmove", 500), "bestmove"));
  engine.send("ponderhit");
  EXPECT_TRUE(starts_with(engine.read_until("bestmove").back(), "bestmove "));
}

TEST(GuiProtocol, StopWhilePonderingAnswersAtOnce) {
  EngineProcess engine;
  engine.send("position startpos\ngo ponder wtime 60000 btime 60000");
  pause_ms(200);
  engine.send("stop");
  EXPECT_TRUE(starts_with(engine.read_until("bestmove").back(), "bestmove "));
}

TEST(GuiProtocol, PonderhitAfterThePonderSearchEndedAnswersAtOnce) {
  EngineProcess engine;
  engine.send(std::string(ONE_LEGAL_MOVE) + "\ngo ponder btime 1000 wtime 1000");
  EXPECT_FALSE(has_line_starting(engine.read_until("bestmove", 500), "bestmove"));
  engine.send("ponderhit");
  EXPECT_TRUE(starts_with(engine.read_until("bestmove").back(), "bestmove a8b8"));
}

TEST(GuiProtocol, LinesSentDuringASearchRunAfterBestmoveInOrder) {
  EngineProcess engine;
  engine.send("go infinite");
  pause_ms(100);
  engine.send("position startpos moves e2e4 e7e5\nsetoption name NoSuchOption value 7\nperft 1");
  engine.send("stop");
  const auto search = engine.read_until("bestmove");
  ASSERT_TRUE(starts_with(search.back(), "bestmove "));
  // The setoption is answered after bestmove, then perft after 1.e4 e5
  // counts White's 29 moves.
  const auto after = engine.read_until("29");
  ASSERT_EQ(after.size(), 1u + 29u + 1u);
  EXPECT_TRUE(starts_with(after[0], "info string unknown option 'NoSuchOption'")) << after[0];
  EXPECT_EQ(after.back(), "29");
}

TEST(GuiProtocol, NoLegalMoveAnswersWithTheNullMove) {
  EngineProcess engine;
  engine.send("position fen 7k/5Q2/8/8/8/8/8/K7 b - - 0 1\ngo depth 3");
  EXPECT_EQ(engine.read_until("bestmove").back(), "bestmove 0000");
}

// Commands sent in one write: every "go" gets its own answer, and the lines
// after a kept "go" wait for it.
TEST(GuiProtocol, EveryGoOfOneWriteGetsItsBestmove) {
  const struct {
    const char* write;
    int answers;
  } cases[] = {
      {"go infinite\nstop\ngo infinite\nstop", 2},
      {"go ponder wtime 1000 btime 1000\nponderhit\ngo ponder wtime 1000 btime 1000\nponderhit", 2},
      {"go infinite\nstop\nposition startpos moves e2e4\ngo infinite\nstop\ngo depth 2", 3},
  };
  for (const auto& c : cases) {
    EngineProcess engine;
    engine.send(c.write);
    for (int i = 1; i <= c.answers; ++i) {
      const auto lines = engine.read_until("bestmove", 10000);
      ASSERT_TRUE(!lines.empty() && starts_with(lines.back(), "bestmove ")) << c.write << ": answer " << i;
    }
    engine.send("isready");
    EXPECT_EQ(count_lines_starting(engine.read_until("readyok"), "bestmove"), 0) << c.write;
  }
}

// Under the strength limit the node budget replaces depth and nodes only.
TEST(GuiProtocol, TheStrengthLimitKeepsInfinitePonderAndTheClock) {
  EngineProcess engine;
  engine.send("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 2700");
  engine.send(std::string(ONE_LEGAL_MOVE) + "\ngo infinite");
  EXPECT_FALSE(has_line_starting(engine.read_until("bestmove", 500), "bestmove"));
  engine.send("stop");
  EXPECT_TRUE(starts_with(engine.read_until("bestmove").back(), "bestmove a8b8"));

  engine.send(std::string(ONE_LEGAL_MOVE) + "\ngo ponder wtime 1000 btime 1000");
  EXPECT_FALSE(has_line_starting(engine.read_until("bestmove", 500), "bestmove"));
  engine.send("ponderhit");
  EXPECT_TRUE(starts_with(engine.read_until("bestmove").back(), "bestmove a8b8"));

  // 2700 stands for a budget of over a million nodes; 100 ms on the clock
  // leaves a budget of 1 ms, which ends the search long before that.
  engine.send("position startpos\ngo wtime 100 btime 100");
  const auto lines = engine.read_until("bestmove");
  ASSERT_TRUE(starts_with(lines.back(), "bestmove "));
  for (const std::string& line : lines) {
    if (starts_with(line, "info")) {
      EXPECT_LT(field(line, "nodes"), 500000) << line;
    }
  }
}

TEST(GuiProtocol, StopEndsALongPerftButQuitLetsItFinish) {
  {
    EngineProcess engine;
    engine.send("perft 7");
    pause_ms(200);
    engine.send("stop");
    EXPECT_EQ(engine.read_until("info string", 10000).back(), "info string perft stopped");
    engine.send("isready");
    EXPECT_EQ(engine.read_until("readyok").back(), "readyok");
  }
  // Past "quit" the count goes on, and lines but "stop" are not answered.
  EngineProcess engine;
  engine.send("perft 7");
  pause_ms(200);
  engine.send("quit\nisready");
  EXPECT_EQ(engine.wait_exit(300), -1);
  engine.send("stop");
  const std::vector<std::string> lines = engine.read_until("info string", 10000);
  EXPECT_EQ(lines.back(), "info string perft stopped");
  EXPECT_FALSE(has_line_starting(lines, "readyok"));
  EXPECT_EQ(engine.wait_exit(10000), 0);
}

// A script that pipes counts gets them all, whether its input ends with
// "quit" or just ends; nothing after "quit" runs. From depth 5 on, perft
// reads its input while it counts.
TEST(GuiProtocol, PipedPerftsArePrintedBeforeTheProgramEnds) {
  for (const bool quit : {true, false}) {
    EngineProcess engine;
    engine.send(quit ? "position startpos\nperft 5\nperft 1\nquit\nperft 2" : "position startpos\nperft 5\nperft 1");
    if (!quit) engine.close_input();
    const std::vector<std::string> lines = engine.read_until("no such line");  // all of the output
    const char* const ending = quit ? "quit" : "end of input";
    ASSERT_EQ(lines.size(), 21u + 21u) << ending;
    EXPECT_EQ(lines[0], "b1a3\t198572") << ending;
    EXPECT_EQ(lines[20], "4865609") << ending;
    EXPECT_EQ(lines[21], "b1a3") << ending;
    EXPECT_EQ(lines.back(), "20") << ending;
    EXPECT_EQ(engine.wait_exit(), 0) << ending;
  }
}

TEST(GuiProtocol, APerftTooDeepToEverEndIsCutAndCountsUntilStop) {
  EngineProcess engine;
  engine.send("perft 99999999999\nstop\nperft 1");
  const auto lines = engine.read_until("20");
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], "info string perft stopped");
  EXPECT_EQ(lines[1], "b1a3");
  EXPECT_EQ(lines[21], "20");
}

TEST(GuiProtocol, MatedUnderInfiniteReportsOnceAndWaitsForStop) {
  EngineProcess engine;
  engine.send("position fen R6k/6pp/8/8/8/8/8/6K1 b - - 0 1\ngo infinite");
  const auto before = engine.read_until("bestmove", 500);
  EXPECT_EQ(before, std::vector<std::string>{"info depth 0 score mate 0"});
  engine.send("stop");
  EXPECT_EQ(engine.read_until("bestmove").back(), "bestmove 0000");
}

// The root's current move is reported once the search has run three seconds
// (when the next root move starts), never before.
TEST(GuiProtocol, CurrentMoveLinesAfterThreeSeconds) {
  EngineProcess engine;
  engine.send("position startpos\ngo infinite");
  const auto started = std::chrono::steady_clock::now();
  std::string report;
  while (report.empty() && std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
    const auto lines = engine.read_until("info", 1000);
    if (!lines.empty() && lines.back().find(" currmove ") != std::string::npos) report = lines.back();
  }
  const auto waited = std::chrono::steady_clock::now() - started;
  engine.send("stop");
  ASSERT_TRUE(starts_with(engine.read_until("bestmove").back(), "bestmove "));
  ASSERT_FALSE(report.empty());
  EXPECT_GE(waited, std::chrono::milliseconds(3000));
  std::istringstream words(report);
  std::string info, depth_word, move_word, move, number_word;
  int depth = 0, number = 0;
  words >> info >> depth_word >> depth >> move_word >> move >> number_word >> number;
  EXPECT_EQ(info + " " + depth_word + " " + move_word + " " + number_word, "info depth currmove currmovenumber")
      << report;
  EXPECT_GT(depth, 0) << report;
  EXPECT_GE(number, 1) << report;
  EXPECT_LE(number, 20) << report;
  EXPECT_TRUE(words.eof()) << report;
}

}  // namespace
