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
      {{"go infinite", "stop", "x", "stop", "go infinite", "stop"}, {"go infinite", "stop", "x", "go infinite", "stop"}},
      {{"go ponder", "x", "ponderhit", "x", "ponderhit", "stop"}, {"go ponder", "x", "ponderhit", "x", "stop"}},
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

// "quit" ends the command at once, counts and searches alike; the lines
// before it stay kept, but the program ends without running them.
TEST_F(BusyInputTest, QuitEndsTheCommandAtOnce) {
  BusyInput input(reader, out);
  testing::internal::CaptureStdout();
  EXPECT_EQ(input.handle("position startpos"), BusyAction::NONE);
  EXPECT_EQ(input.handle("quit"), BusyAction::QUIT);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(kept(reader), std::vector<std::string>{"position startpos"});
}

// A "stop" or "ponderhit" belongs to the latest "go" before it, whatever
// lines stand between: the search that "go" starts takes them from the kept
// lines, and leaves the others, and the next "go"'s, in order.
TEST_F(BusyInputTest, StopAndPonderhitGoToTheLatestKeptGo) {
  const struct {
    std::vector<std::string> sent;
    KeptSearchInput first;  // what the first kept "go" takes
    std::vector<std::string> left;
  } cases[] = {
      {{"go infinite", "position startpos", "stop"}, {false, true}, {"position startpos"}},
      {{"go infinite", "setoption name Hash value 1", "ucinewgame", "bogus", "stop", "isready"},
       {false, true},
       {"setoption name Hash value 1", "ucinewgame", "bogus"}},
      {{"go ponder", "position startpos", "ponderhit"}, {true, false}, {"position startpos"}},
      {{"go ponder", "x", "ponderhit", "y", "stop", "go infinite", "z", "stop"},
       {true, true},
       {"x", "y", "go infinite", "z", "stop"}},
      // The second "go" has no "stop" of its own: it waits for one.
      {{"go infinite", "go infinite", "x", "stop"}, {false, false}, {"go infinite", "x", "stop"}},
  };
  for (const auto& c : cases) {
    LineReader fresh(out);
    {
      BusyInput input(fresh, out);
      testing::internal::CaptureStdout();
      for (const std::string& line : c.sent) input.handle(line);
      testing::internal::GetCapturedStdout();
    }
    // As the command loop runs the first kept line, a "go".
    ASSERT_EQ(fresh.deferred_lines().front().substr(0, 2), "go");
    fresh.drop_deferred_line(0);
    const KeptSearchInput taken = take_kept_search_input(fresh);
    EXPECT_EQ(taken.ponderhit, c.first.ponderhit) << c.sent.back();
    EXPECT_EQ(taken.stop, c.first.stop) << c.sent.back();
    EXPECT_EQ(kept(fresh), c.left) << c.sent.back();
  }
}

// A command made after some lines were kept knows which "go" they leave
// waiting: a "stop" goes to the kept "go" that has none yet, once.
TEST_F(BusyInputTest, TheNextCommandKeepsCountingFromTheKeptLines) {
  {
    BusyInput input(reader, out);
    for (const char* line : {"go infinite", "stop", "go infinite", "x"}) input.handle(line);
  }
  BusyInput next(reader, out);
  EXPECT_EQ(next.handle("stop"), BusyAction::STOP);
  EXPECT_EQ(next.handle("stop"), BusyAction::STOP);
  EXPECT_EQ(kept(reader), (std::vector<std::string>{"go infinite", "stop", "go infinite", "x", "stop"}));
}

}  // namespace
