// The search's thread and the command loop meet: "stop", "ponderhit",
// "isready" and "quit" arrive at every moment of a search (before its first
// node, during it, as it answers, after it), at one and at eight threads. The
// answers must come, once each and in order; ThreadSanitizer watches the
// rest in its build.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "front/engine_process.h"
#include "front/first_iteration.h"
#include "front/reply_lines.h"

namespace {

// From at once to well past the end of a short search.
constexpr int DELAYS_US[] = {0, 50, 300, 1000, 3000, 10000, 30000};
constexpr const char* THREAD_COUNTS[] = {"1", "8"};

void pause_us(int us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

class SearchThreadRaces : public testing::TestWithParam<const char*> {
 protected:
  void start(EngineProcess& engine) {
    engine.send(std::string("setoption name Threads value ") + GetParam() + "\nisready");
    ASSERT_EQ(engine.read_until("readyok").back(), "readyok");
  }

  // Lines up to the next "bestmove", which must be there.
  static std::vector<std::string> answer(EngineProcess& engine) {
    const std::vector<std::string> lines = engine.read_until("bestmove", ANSWER_TIMEOUT_MS);
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) {
      EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
    }
    return lines;
  }
};

// A search that may or may not have ended by itself when the line comes:
// the line acts, or is ignored, and the answer comes once.
TEST_P(SearchThreadRaces, StopAndPonderhitAtEveryMoment) {
  EngineProcess engine;
  start(engine);
  const struct {
    const char* go;
    const char* then;
  } cases[] = {
      {"go infinite", "stop"},
      {"go depth 4", "stop"},
      {"go ponder wtime 200 btime 200", "ponderhit"},
      {"go ponder depth 3", "stop"},
      {"go ponder depth 3", "ponderhit"},
      {"go movetime 2", "stop"},
  };
  for (const auto& c : cases) {
    for (const int delay : DELAYS_US) {
      SCOPED_TRACE(std::string(c.go) + ", " + c.then + " after " + std::to_string(delay) + " us");
      engine.send(std::string("position startpos moves e2e4\n") + c.go);
      pause_us(delay);
      engine.send(c.then);
      answer(engine);
      // A "stop" or "ponderhit" that came after the answer is ignored.
      engine.send("isready");
      const std::vector<std::string> after = engine.read_until("readyok", ANSWER_TIMEOUT_MS);
      ASSERT_FALSE(after.empty());
      EXPECT_EQ(after.back(), "readyok");
      EXPECT_FALSE(has_line_starting(after, "bestmove ")) << "a second answer";
    }
  }
}

// "isready" is answered at once while a search runs, and the search goes on.
TEST_P(SearchThreadRaces, IsreadyAtEveryMoment) {
  EngineProcess engine;
  start(engine);
  for (const int delay : DELAYS_US) {
    SCOPED_TRACE(delay);
    engine.send("position startpos\ngo infinite");
    pause_us(delay);
    engine.send("isready");
    const std::vector<std::string> ready = engine.read_until("readyok", ANSWER_TIMEOUT_MS);
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.back(), "readyok");
    EXPECT_FALSE(has_line_starting(ready, "bestmove "));
    engine.send("stop");
    answer(engine);
  }
}

// "quit", or the end of the input, ends the program after the answer.
TEST_P(SearchThreadRaces, QuitAndTheEndOfInputAtEveryMoment) {
  for (const bool close : {false, true}) {
    for (const char* go : {"go infinite", "go depth 3", "go ponder wtime 100 btime 100"}) {
      for (const int delay : DELAYS_US) {
        SCOPED_TRACE(std::string(go) + (close ? ", input closed" : ", quit") + " after " + std::to_string(delay));
        EngineProcess engine;
        start(engine);
        engine.send(std::string("position startpos\n") + go);
        pause_us(delay);
        if (close)
          engine.close_input();
        else
          engine.send("quit");
        const std::vector<std::string> lines = engine.read_until("bestmove", ANSWER_TIMEOUT_MS);
        EXPECT_EQ(count_lines_starting(lines, "bestmove "), 1);
        EXPECT_EQ(engine.wait_exit(ANSWER_TIMEOUT_MS), 0);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, SearchThreadRaces, testing::ValuesIn(THREAD_COUNTS));

}  // namespace
