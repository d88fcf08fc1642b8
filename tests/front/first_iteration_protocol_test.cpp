// "stop", "quit" and the clock end a first iteration that takes long, here
// with every line of a position of 99 moves: the answer keeps the move proven
// best so far, else the first of the list. Checked by what the engine prints,
// not by how long it takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/engine_process.h"
#include "front/first_iteration.h"
#include "front/reply_lines.h"

namespace {

// Every line of the position of 99 moves is to be searched.
void set_up_queens(EngineProcess& engine) {
  engine.send(std::string("setoption name MultiPV value 256\nposition fen ") + QUEENS_FEN + "\nisready");
  ASSERT_EQ(engine.read_until("readyok").back(), "readyok");
}

class FirstIterationProtocol : public testing::Test {
 protected:
  EngineProcess engine;

  void SetUp() override { set_up_queens(engine); }
};

// Each in an engine of its own: a table kept from an earlier search of the
// position would let the first iteration finish.
TEST(FirstIterationEnds, ByStopMovetimeOrTheClock) {
  for (const char* go : {"go infinite\nstop", "go movetime 10", "go wtime 300 btime 300"}) {
    SCOPED_TRACE(go);
    EngineProcess engine;
    set_up_queens(engine);
    engine.send(go);
    expect_stopped_in_first_iteration(engine.read_until("bestmove", ANSWER_TIMEOUT_MS));
  }
}

TEST_F(FirstIterationProtocol, Quit) {
  engine.send("go infinite\nquit");
  expect_stopped_in_first_iteration(engine.read_until("bestmove", ANSWER_TIMEOUT_MS));
  EXPECT_EQ(engine.wait_exit(ANSWER_TIMEOUT_MS), 0);
}

// Without a limit that ends it, the first iteration completes as before.
TEST_F(FirstIterationProtocol, DepthOneCompletes) {
  engine.send("go depth 1");
  const auto lines = engine.read_until("bestmove", ANSWER_TIMEOUT_MS);
  ASSERT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
  EXPECT_EQ(count_lines_starting(lines, "info depth 1 seldepth"), QUEENS_MOVES);
  EXPECT_FALSE(has_line_starting(lines, "info depth 2 "));
  EXPECT_EQ(field(lines[lines.size() - 2], "multipv"), QUEENS_MOVES);
  for (const std::string& line : lines)
    if (field(line, "multipv") == 1) {
      EXPECT_EQ(first_pv_move(line), answer_move(lines.back())) << line;
    }
}

// Pondering, the clock does not run: the answer waits for "ponderhit".
TEST_F(FirstIterationProtocol, PonderWaitsForPonderhit) {
  engine.send("go ponder wtime 300 btime 300");
  EXPECT_FALSE(has_line_starting(engine.read_until("bestmove", 300), "bestmove"));
  engine.send("ponderhit");
  const auto lines = engine.read_until("bestmove", ANSWER_TIMEOUT_MS);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
}

}  // namespace
