// What is kept of the lines that arrive while a command runs: in order, and
// within a bound that a flood of input cannot pass.
#include "front/busy_input.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "front/input.h"
#include "front/output.h"
#include "front/reply_lines.h"

namespace {

std::vector<std::string> kept(const LineReader& reader) {
  return {reader.deferred_lines().begin(), reader.deferred_lines().end()};
}

class BusyInputTest : public testing::Test {
 protected:
  UciOutput out{std::cout};
  // Handling lines reads nothing: the reader only keeps them.
  LineReader reader{out};
  // More one-letter lines than the bound holds, counting the strings that keep them.
  const size_t flood = 2 * MAX_DEFERRED_BYTES / (sizeof(std::string) + 1);
};

TEST_F(BusyInputTest, BeyondTheBoundLinesAreDroppedWithOneReportButAKeptGoKeepsItsStop) {
  testing::internal::CaptureStdout();
  {
    BusyInput input(reader, out);
    input.handle("go infinite");
    for (size_t i = 0; i < flood; ++i) input.handle("x");
    input.handle("go depth 1");
    EXPECT_EQ(input.handle("ponderhit"), BusyAction::PONDERHIT);
    EXPECT_EQ(input.handle("stop"), BusyAction::STOP);
  }
  const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(starts_with(lines[0], "info string ")) << lines[0];

  const std::vector<std::string> lines_kept = kept(reader);
  ASSERT_GT(lines_kept.size(), 3u);
  EXPECT_LT(lines_kept.size(), flood);
  EXPECT_EQ(lines_kept.front(), "go infinite");
  EXPECT_EQ(lines_kept[lines_kept.size() - 3], "x");  // "go depth 1" came too late
  EXPECT_EQ(lines_kept[lines_kept.size() - 2], "ponderhit");
  EXPECT_EQ(lines_kept.back(), "stop");

  // The next command reports its own drops.
  testing::internal::CaptureStdout();
  BusyInput next(reader, out);
  next.handle("x");
  next.handle("x");
  EXPECT_EQ(count_lines_starting(lines_of(testing::internal::GetCapturedStdout()), "info string "), 1);
}

// Past a kept "stop" nothing acts until the next "go", nor a second
// "ponderhit" past one: repeats are not kept, so that they cannot pile up.
TEST_F(BusyInputTest, RepeatedStopsAndPonderhitsAreKeptOnce) {
  const struct {
    std::vector<std::string> sent;
    std::vector<std::string> kept;
  } cases[] = {
      {{"go infinite", "stop", "ponderhit", "stop"}, {"go infinite", "stop"}},
      {{"go ponder", "ponderhit", "ponderhit", "stop", "stop"}, {"go ponder", "ponderhit", "stop"}},
      {{"go infinite", "stop", "x", "stop", "go infinite", "stop"},
       {"go infinite", "stop", "x", "stop", "go infinite", "stop"}},
      {{"stop", "ponderhit", "x"}, {"x"}},  // no kept "go": they act on the running search alone
  };
  for (const auto& c : cases) {
    LineReader fresh(out);
    BusyInput input(fresh, out);
    for (int repeat = 0; repeat < 1000; ++repeat)
      for (const std::string& line : c.sent)
        if (repeat == 0 || (!starts_with(line, "go") && line != "x")) input.handle(line);
    EXPECT_EQ(kept(fresh), c.kept) << c.sent.front();
  }
}

// A search stops at "quit". A count goes on unless "stop" follows, and the
// "quit" is kept to run after the lines before it. Past "quit" nothing else
// acts or is kept, as no later line would run.
TEST_F(BusyInputTest, QuitStopsASearchButWaitsItsTurnAfterACount) {
  const struct {
    OnQuit on_quit;
    std::vector<std::string> sent;
    std::vector<std::string> kept;
    bool stop;
    bool quit;
  } cases[] = {
      {OnQuit::STOP, {"position startpos", "quit", "isready", "go depth 1"}, {"position startpos"}, true, true},
      {OnQuit::FINISH, {"position startpos", "quit", "isready", "go depth 1"}, {"position startpos", "quit"}, false,
       false},
      {OnQuit::FINISH, {"quit", "quit", "stop", "position startpos"}, {"quit"}, true, false},
  };
  for (const auto& c : cases) {
    LineReader fresh(out);
    BusyInput input(fresh, out, c.on_quit);
    bool stop = false, quit = false;
    testing::internal::CaptureStdout();
    for (const std::string& line : c.sent) {
      const BusyAction action = input.handle(line);
      // A search stops at "quit" as at "stop".
      stop |= action == BusyAction::STOP || action == BusyAction::QUIT;
      quit |= action == BusyAction::QUIT;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.sent.back();
    EXPECT_EQ(kept(fresh), c.kept) << c.sent.back();
    EXPECT_EQ(stop, c.stop) << c.sent.back();
    EXPECT_EQ(quit, c.quit) << c.sent.back();
  }
}

}  // namespace
