// The command loop's input: its lines, what is kept of those that arrive
// while a command runs (in order, and within a bound that a flood of input
// cannot pass), what they ask of a running search, and the search's answer.
#include "front/uci_input.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "front/input_file.h"
#include "front/output.h"
#include "front/reply_lines.h"

namespace {

std::vector<std::string> kept(const UciInput& input) {
  return {input.kept_lines().begin(), input.kept_lines().end()};
}

// A search that notes what the input asked of it.
class NotedSearch final : public SearchControl {
 public:
  void stop() override { asked.push_back("stop"); }
  void ponderhit() override { asked.push_back("ponderhit"); }
  std::vector<std::string> asked;
};

class UciInputTest : public testing::Test {
 protected:
  UciOutput out{std::cout};
  // Ended at once: what a test does not send is never waited for.
  InputFile empty{""};
  UciInput input{out, empty.descriptor()};
  // More one-letter lines than the bound holds, counting the strings that keep them.
  const size_t flood = 2 * MAX_DEFERRED_BYTES / (sizeof(std::string) + 1);
};

TEST_F(UciInputTest, BeyondTheBoundLinesAreDroppedWithOneReportButAKeptGoKeepsItsStop) {
  testing::internal::CaptureStdout();
  input.busy_line("go infinite");
  for (size_t i = 0; i < flood; ++i) input.busy_line("x");
  input.busy_line("go depth 1");
  EXPECT_EQ(input.busy_line("ponderhit"), BusyAction::PONDERHIT);
  EXPECT_EQ(input.busy_line("stop"), BusyAction::STOP);
  const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(starts_with(lines[0], "info string ")) << lines[0];

  const std::vector<std::string> lines_kept = kept(input);
  ASSERT_GT(lines_kept.size(), 3u);
  EXPECT_LT(lines_kept.size(), flood);
  EXPECT_EQ(lines_kept.front(), "go infinite");
  EXPECT_EQ(lines_kept[lines_kept.size() - 3], "x");  // "go depth 1" came too late
  EXPECT_EQ(lines_kept[lines_kept.size() - 2], "ponderhit");
  EXPECT_EQ(lines_kept.back(), "stop");

  // The next command reports its own drops.
  std::string line;
  ASSERT_TRUE(input.next_command(line));
  EXPECT_EQ(line, "go infinite");
  testing::internal::CaptureStdout();
  input.busy_line("position startpos");
  input.busy_line("position startpos");
  EXPECT_EQ(count_lines_starting(lines_of(testing::internal::GetCapturedStdout()), "info string "), 1);
}

// Past a kept "stop" nothing acts until the next "go", nor a second
// "ponderhit" past one: repeats are not kept, so that they cannot pile up.
TEST_F(UciInputTest, RepeatedStopsAndPonderhitsAreKeptOnce) {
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
    UciInput fresh(out, empty.descriptor());
    for (int repeat = 0; repeat < 1000; ++repeat)
      for (const std::string& line : c.sent)
        if (repeat == 0 || (!starts_with(line, "go") && line != "x")) fresh.busy_line(line);
    EXPECT_EQ(kept(fresh), c.kept) << c.sent.front();
  }
}

// "quit" ends the command at once, counts and searches alike; the lines
// before it stay kept, but the program ends without running them.
TEST_F(UciInputTest, QuitEndsTheCommandAtOnce) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(input.busy_line("position startpos"), BusyAction::NONE);
  EXPECT_EQ(input.busy_line("quit"), BusyAction::QUIT);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(kept(input), std::vector<std::string>{"position startpos"});

  InputFile sent("position startpos\nquit\nisready\n");
  UciInput during(out, sent.descriptor());
  NotedSearch search;
  EXPECT_FALSE(during.follow_search(search, true, false));
  EXPECT_EQ(search.asked, std::vector<std::string>{"stop"});
  EXPECT_EQ(kept(during), std::vector<std::string>{"position startpos"});
}

// A "stop" or "ponderhit" belongs to the latest "go" before it, whatever
// lines stand between: the search that "go" starts takes them from the kept
// lines, and leaves the others, and the next "go"'s, in order.
TEST_F(UciInputTest, StopAndPonderhitGoToTheLatestKeptGo) {
  const struct {
    std::vector<std::string> sent;
    std::vector<std::string> asked;  // of the search the first kept "go" starts
    std::vector<std::string> left;
  } cases[] = {
      {{"go infinite", "position startpos", "stop"}, {"stop"}, {"position startpos"}},
      {{"go infinite", "setoption name Hash value 1", "ucinewgame", "bogus", "stop", "isready"},
       {"stop"},
       {"setoption name Hash value 1", "ucinewgame", "bogus"}},
      {{"go ponder", "position startpos", "ponderhit"}, {"ponderhit"}, {"position startpos"}},
      {{"go ponder", "x", "ponderhit", "y", "stop", "go infinite", "z", "stop"},
       {"ponderhit", "stop"},
       {"x", "y", "go infinite", "z", "stop"}},
      // The second "go" has no "stop" of its own: it waits for one.
      {{"go infinite", "go infinite", "x", "stop"}, {}, {"go infinite", "x", "stop"}},
  };
  for (const auto& c : cases) {
    UciInput fresh(out, empty.descriptor());
    testing::internal::CaptureStdout();
    for (const std::string& line : c.sent) fresh.busy_line(line);
    testing::internal::GetCapturedStdout();
    // As the command loop runs the first kept line, a "go", with limits of
    // its own: the end of input stops nothing.
    std::string line;
    ASSERT_TRUE(fresh.next_command(line));
    ASSERT_EQ(line.substr(0, 2), "go");
    NotedSearch search;
    EXPECT_TRUE(fresh.follow_search(search, true, false));
    EXPECT_EQ(search.asked, c.asked) << c.sent.back();
    EXPECT_EQ(kept(fresh), c.left) << c.sent.back();
  }
}

// Once a kept line is taken, the input knows which kept "go" the rest leave
// waiting: a "stop" goes to the kept "go" that has none yet, once.
TEST_F(UciInputTest, TakingAKeptLineCountsTheRestAgain) {
  for (const char* line : {"go infinite", "stop", "go infinite", "x"}) input.busy_line(line);
  std::string line;
  ASSERT_TRUE(input.next_command(line));
  EXPECT_EQ(input.busy_line("stop"), BusyAction::STOP);
  EXPECT_EQ(input.busy_line("stop"), BusyAction::STOP);
  EXPECT_EQ(kept(input), (std::vector<std::string>{"stop", "go infinite", "x", "stop"}));
}

// A running search hears "stop" and "ponderhit" at once and answers
// "isready"; the end of input stops a search only where nothing else would
// end it: "go infinite", or one that still ponders.
TEST_F(UciInputTest, ASearchHearsItsLinesAndTheEndOfInput) {
  const struct {
    const char* sent;
    bool ends_by_itself, pondering;
    std::vector<std::string> asked;
    std::vector<std::string> left;
  } cases[] = {
      {"isready\nposition startpos\nstop\n", false, false, {"stop", "stop"}, {"position startpos"}},
      {"position startpos\n", true, false, {}, {"position startpos"}},
      {"", true, true, {"stop"}, {}},
      {"ponderhit\n", true, true, {"ponderhit"}, {}},
      {"ponderhit\n", false, true, {"ponderhit", "stop"}, {}},
      {"go depth 1\nstop\nx", true, false, {"stop"}, {"go depth 1", "stop", "x"}},
  };
  for (const auto& c : cases) {
    InputFile sent(c.sent);
    UciInput during(out, sent.descriptor());
    NotedSearch search;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(during.follow_search(search, c.ends_by_itself, c.pondering));
    const std::vector<std::string> replies = lines_of(testing::internal::GetCapturedStdout());
    EXPECT_EQ(search.asked, c.asked) << c.sent;
    EXPECT_EQ(kept(during), c.left) << c.sent;
    EXPECT_EQ(replies, std::string(c.sent).find("isready") == 0 ? std::vector<std::string>{"readyok"}
                                                                : std::vector<std::string>{})
        << c.sent;
  }
}

// Once the search has answered, no more of the input is its: the lines left
// are the loop's, as the GUI may have sent them in reply. A later search
// forgets an answer given before it.
TEST_F(UciInputTest, TheAnswerEndsTheSearchsInput) {
  InputFile sent("stop\nposition startpos\n");
  UciInput during(out, sent.descriptor());
  NotedSearch search;
  during.search_answered();
  EXPECT_TRUE(during.follow_search(search, false, false));
  EXPECT_TRUE(search.asked.empty());
  std::string line;
  ASSERT_TRUE(during.next_command(line));
  EXPECT_EQ(line, "stop");

  during.search_answered();
  during.forget_answer();
  EXPECT_TRUE(during.follow_search(search, false, false));
  EXPECT_EQ(search.asked, std::vector<std::string>{"stop"});  // at the end of input
  EXPECT_EQ(kept(during), std::vector<std::string>{"position startpos"});
}

// A count looks without waiting: "isready" is answered, "stop", "quit" and the
// end of input end it, and the lines after stay for the loop.
TEST_F(UciInputTest, ACountLooksAtTheInputWithoutWaiting) {
  const struct {
    const char* sent;
    BusyAction action;
    std::vector<std::string> commands_after;
  } cases[] = {
      {"isready\nstop\nx\n", BusyAction::STOP, {"x"}},
      {"position startpos\nquit\nx\n", BusyAction::QUIT, {"position startpos", "x"}},
      {"position startpos", BusyAction::STOP, {"position startpos"}},
  };
  for (const auto& c : cases) {
    InputFile sent(c.sent);
    UciInput counting(out, sent.descriptor());
    testing::internal::CaptureStdout();
    BusyAction action = BusyAction::NONE;
    // The input may come in over several looks (on Windows from the thread
    // that reads it), and each look waits for none.
    for (int look = 0; look < 10000 && action == BusyAction::NONE; ++look) {
      action = counting.look_while_counting();
      if (action == BusyAction::NONE) pause_ms(1);
    }
    const std::string replies = testing::internal::GetCapturedStdout();
    EXPECT_EQ(action, c.action) << c.sent;
    EXPECT_EQ(replies, std::string(c.sent).find("isready") == 0 ? "readyok\n" : "") << c.sent;
    std::vector<std::string> commands;
    for (std::string line; counting.next_command(line);) commands.push_back(line);
    EXPECT_EQ(commands, c.commands_after) << c.sent;
  }
}

// Lines end at '\n', with a '\r' before it dropped; the last may have no
// newline; an over-long line is cut, reported once, and its rest dropped.
TEST_F(UciInputTest, LinesAreCutAtTheirEnds) {
  InputFile sent("a\r\nb\n\n" + std::string(MAX_LINE_LENGTH + 10, 'y') + "\nisready\nc");
  UciInput lines(out, sent.descriptor());
  testing::internal::CaptureStdout();
  std::vector<std::string> commands;
  for (std::string line; lines.next_command(line);) commands.push_back(line.size() > 8 ? "long" : line);
  const std::vector<std::string> replies = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(commands, (std::vector<std::string>{"a", "b", "", "long", "isready", "c"}));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(starts_with(replies[0], "info string input line longer than ")) << replies[0];
}

}  // namespace
