// What GUIs rely on while a search runs: commands answered or kept, pondering,
// "go infinite" waiting for "stop", and the program ending with its GUI.
#include <gtest/gtest.h>

#include <algorithm>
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

// "stop", "quit" and the end of input end a count; "quit" ends the program
// at once, without the lines kept behind it.
TEST(GuiProtocol, StopQuitAndTheEndOfInputEndALongPerft) {
  for (const std::string ending : {"stop", "quit", "end of input"}) {
    EngineProcess engine;
    engine.send("perft 1000\nposition startpos moves e2e4");
    pause_ms(200);
    if (ending == "end of input")
      engine.close_input();
    else
      engine.send(ending + "\nisready");
    const std::vector<std::string> lines = engine.read_until("readyok", ending == "stop" ? 10000 : 3000);
    ASSERT_FALSE(lines.empty()) << ending;
    EXPECT_EQ(lines[0], "info string perft stopped") << ending;
    EXPECT_EQ(has_line_starting(lines, "readyok"), ending == "stop") << ending;
    if (ending == "stop") engine.close_input();
    EXPECT_EQ(engine.wait_exit(10000), 0) << ending;
  }
}

// A script piped to the program gets an answer to each command it sent, the
// kept ones too: at the end of input a search its limits end runs on, one
// that waits for "stop" stops at once, and a count of five plies or more
// stops (shorter counts never look). "quit" ends the program at once.
TEST(GuiProtocol, APipedScriptGetsItsAnswersAtTheEndOfInput) {
  const struct {
    const char* script;
    int answers;                     // bestmove lines
    std::vector<std::string> lines;  // printed whole, in this order
  } cases[] = {
      {"position startpos\ngo depth 8\nposition startpos moves e2e4\ngo depth 8", 2, {}},
      {"go depth 1\nperft 2", 1, {"400"}},
      {"go depth 1\nperft 2\nquit", 1, {}},
      {"go infinite", 1, {}},
      {"go infinite\ngo depth 2\ngo infinite", 3, {}},
      {"go ponder wtime 100000 btime 100000", 1, {}},
      {"go ponder wtime 100000 btime 100000\nponderhit\ngo nodes 1000", 2, {}},
      {"position startpos\nperft 4\nperft 1", 0, {"197281", "20"}},
      {"position startpos\nperft 5\nperft 1", 0, {"info string perft stopped", "20"}},
      {"go movetime 1e3", 1, {"info string go: not understood: movetime '1e3'; the search has no limit and ends at stop"}},
      {"go movetime -1", 1, {"info string go: not understood: movetime '-1'; the search has no limit and ends at stop"}},
      {"go depth abc", 1, {"info string go: not understood: depth 'abc'; the search has no limit and ends at stop"}},
      {"go wtime", 1, {"info string go: not understood: wtime without a number; the search has no limit and ends at stop"}},
      {"go mate", 1, {"info string go: not understood: mate without a number; the search has no limit and ends at stop"}},
      {"position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1\nposition moves e2e4\nposition",
       0,
       {"info string position refused: the side to move is 'x', not w or b",
        "info string position needs startpos or fen, not 'moves': the position stays as it was",
        "info string position needs startpos or fen: the position stays as it was"}},
  };
  for (const auto& c : cases) {
    EngineProcess engine;
    engine.send(c.script);
    engine.close_input();
    const std::vector<std::string> lines = engine.read_until("no such line", 60000);  // all of the output
    EXPECT_EQ(count_lines_starting(lines, "bestmove "), c.answers) << c.script;
    auto at = lines.begin();
    for (const std::string& wanted : c.lines) {
      at = std::find(at, lines.end(), wanted);
      EXPECT_NE(at, lines.end()) << c.script << ": no line '" << wanted << "' in order";
    }
    EXPECT_EQ(engine.wait_exit(), 0) << c.script;
  }
  // Each search to depth 8 runs to its end.
  EngineProcess engine;
  engine.send("position startpos\ngo depth 8\nposition startpos moves e2e4\ngo depth 8");
  engine.close_input();
  int last_depth = 0;
  for (const std::string& line : engine.read_until("no such line", 60000)) {
    if (starts_with(line, "info depth ")) last_depth = int(field(line, "depth"));
    if (starts_with(line, "bestmove ")) {
      EXPECT_EQ(last_depth, 8) << line;
    }
  }
}

// A "stop" or "ponderhit" belongs to the latest "go" before it: a search kept
// behind another gets it whatever lines stand between, and every "go" is
// answered without waiting for another "stop".
TEST(GuiProtocol, AStopForAKeptGoReachesItPastOtherLines) {
  for (const char* line : {"position startpos", "setoption name Hash value 2", "ucinewgame", "bogus"}) {
    for (const bool ponder : {false, true}) {
      EngineProcess engine;
      const std::string go = ponder ? "go ponder wtime 1000 btime 1000" : "go infinite";
      engine.send(go + "\n" + go + "\n" + line + "\n" + (ponder ? "ponderhit" : "stop"));
      for (int i = 1; i <= 2; ++i) {
        const auto lines = engine.read_until("bestmove", 10000);
        ASSERT_TRUE(!lines.empty() && starts_with(lines.back(), "bestmove ")) << go << " / " << line << ": answer " << i;
      }
      engine.send("isready");
      EXPECT_EQ(count_lines_starting(engine.read_until("readyok"), "bestmove"), 0) << line;
    }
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
