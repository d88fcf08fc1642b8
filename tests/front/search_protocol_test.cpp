// The search commands over the protocol: go, stop, isready, ucinewgame, setoption.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "front/engine_process.h"
#include "search/tablebase.h"

namespace {

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The words of the line following `key`, as a number.
long long field(const std::string& line, const std::string& key) {
  std::istringstream words(line);
  for (std::string w; words >> w;)
    if (w == key && words >> w) return std::stoll(w);
  return -1;
}

TEST(SearchProtocol, GoBeforeIsreadyHasATable) {
  EngineProcess engine;
  engine.send("position startpos moves e2e4\ngo depth 3");
  const auto lines = engine.read_until("bestmove");
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
  EXPECT_EQ(field(lines[lines.size() - 2], "depth"), 3);
}

TEST(SearchProtocol, StopEndsAnInfiniteSearch) {
  EngineProcess engine;
  engine.send("isready");
  engine.read_until("readyok");
  engine.send("go infinite");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  engine.send("stop");
  const auto lines = engine.read_until("bestmove", 5000);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
  // The engine is free again.
  engine.send("isready");
  EXPECT_EQ(engine.read_until("readyok").back(), "readyok");
}

TEST(SearchProtocol, StopSentWithGoInOneWrite) {
  EngineProcess engine;
  engine.send("go infinite\nstop\n");
  const auto lines = engine.read_until("bestmove", 5000);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
}

TEST(SearchProtocol, MovetimeAndClockEndTheSearch) {
  EngineProcess engine;
  for (const char* go : {"go movetime 200", "go wtime 3000 btime 1000000 winc 0", "go wtime 0 btime 0"}) {
    engine.send(std::string("position startpos\n") + go);
    const auto lines = engine.read_until("bestmove", 10000);
    ASSERT_FALSE(lines.empty()) << go;
    EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << go;
    // The last report comes from within the budget (plus one poll's worth).
    if (lines.size() >= 2) {
      EXPECT_LT(field(lines[lines.size() - 2], "time"), 1000) << go;
    }
  }
}

TEST(SearchProtocol, NodeBudget) {
  EngineProcess engine;
  engine.send("go nodes 20000");
  const auto lines = engine.read_until("bestmove");
  ASSERT_GE(lines.size(), 2u);
  for (const std::string& line : lines) {
    if (starts_with(line, "info")) {
      EXPECT_LE(field(line, "nodes"), 20224) << line;
    }
  }
}

TEST(SearchProtocol, UciAnnouncesDefaultsNotTheValuesSet) {
  EngineProcess engine;
  engine.send("setoption name Hash value 64\nsetoption name Contempt value 500\nucinewgame\nuci");
  const auto lines = engine.read_until("uciok");
  ASSERT_EQ(lines.size(), tablebases_supported() ? 16u : 12u);
  EXPECT_EQ(lines[2], "option name Hash type spin default 16 min 1 max 8192");
  EXPECT_EQ(lines[4], "option name Contempt type spin default 25 min 0 max 100");
  engine.send("isready");
  EXPECT_EQ(engine.read_until("readyok"), std::vector<std::string>{"readyok"});
}

TEST(SearchProtocol, StrengthLimitIgnoresTheClock) {
  EngineProcess engine;
  engine.send("setoption name UCI_LimitStrength value true\ngo wtime 100 btime 100");
  const auto lines = engine.read_until("bestmove");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_LE(field(lines[lines.size() - 2], "nodes"), 256);
  EXPECT_TRUE(starts_with(lines.back(), "bestmove "));
}

TEST(SearchProtocol, HashThatCannotBeAllocatedFallsBackToALesserSize) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer needs an unlimited address space";
#endif
  EngineProcess engine(rlim_t(320) << 20);
  engine.send("setoption name Hash value 8192\nisready");
  const auto lines = engine.read_until("readyok");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(starts_with(lines[0], "info string Hash 8192 MB could not be allocated, using ")) << lines[0];
  const long long used = std::stoll(lines[0].substr(lines[0].rfind("using ") + 6));
  EXPECT_GE(used, 1);
  EXPECT_LE(used, 256);
  // The option now holds the size in use, so it is not tried again; the table works.
  engine.send("isready");
  EXPECT_EQ(engine.read_until("readyok"), std::vector<std::string>{"readyok"});
  engine.send("go depth 4");
  EXPECT_TRUE(starts_with(engine.read_until("bestmove").back(), "bestmove "));
}

}  // namespace
