// Hostile and malformed input: the program keeps running, keeps a sound
// position and still answers. Inputs that once broke the fuzz driver are
// kept in tools/fuzz/regressions and replayed here too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "front/engine_process.h"
#include "front/uci_input.h"
#include "front/reply_lines.h"

namespace {

// Feeds malformed text to the real program and checks that it neither crashes nor stops answering.
// Each input, from the table or from a regression file, goes through expect_survives, which starts
// a fresh process, so one input cannot affect the next. Valid commands follow the bad text, and
// the program must answer them and then exit with status 0 when its input closes. The over-long
// line has its own test because its exact replies matter.
struct BadInput {
  const char* what;
  // A std::string, since an input may hold NUL bytes that would end a C string early.
  std::string text;
};

// The whole literal, NUL bytes included.
template <size_t N>
std::string bytes(const char (&text)[N]) {
  // N counts the terminating NUL the compiler appends, so N - 1 drops that one and keeps those
  // inside the literal.
  return std::string(text, N - 1);
}

std::string long_line(size_t length) { return "position startpos moves " + std::string(length, 'e'); }

const BadInput BAD_INPUTS[] = {
    {"fen without fields", "position fen\nposition fen \nposition fen /////////\n"},
    {"fen with garbage", "position fen 99999999/pppppppppppp/KKKK w KQkq e9 -5 -7\n"},
    {"fen with a square off the board", "position fen 8/8/8/8/8/8/8/8p4k1K w - z9 1 1\n"},
    {"fen with huge counters", "position fen 4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 -99999999999\n"},
    {"binary bytes", bytes("posi\0tion \xff\xfe fen \x01\x02\n\x80\x81 go\n")},
    {"move words that are no moves", "position startpos moves e2e4 zz99 e7e5\nposition startpos moves e1g1 a\n"},
    {"overflowing go numbers",
     "go wtime 99999999999999999999 btime -99999999999999999999 movestogo -1 depth 2\n"
     "go depth -2147483649\ngo nodes -1 depth 1\ngo movetime 0 depth 1\n"
     "go mate 1073741824 depth 1\ngo mate -2147483648 depth 1\ngo wtime 2147483647 winc 2147483647 depth 1\n"},
    {"go with missing values", "go wtime\ngo depth\ngo nodes\ngo movetime x depth 1\n"},
    {"huge depth bounded by nodes", "go depth 2000000000 nodes 2000\n"},
    {"options with missing values",
     "setoption\nsetoption name\nsetoption name Hash\nsetoption name Hash value\nsetoption name Contempt value "
     "x\nsetoption name Ponder value 1\nsetoption name UCI_Elo value 999999999999\nsetoption name Hash value "
     "-5\nisready\n"},
    {"tablebase paths that give no tables",
     bytes("setoption name SyzygyPath value /no/such/folder\nsetoption name SyzygyPath value :::\n"
           "setoption name SyzygyPath value /dev/null\nsetoption name SyzygyPath value /\n"
           "setoption name SyzygyPath value \x01\xff\0\nsetoption name SyzygyProbeLimit value x\n"
           "position fen 8/8/8/3k4/8/8/1Q6/K7 b - - 0 1\ngo depth 4\n")},
    {"perft without depth or with a negative one", "perft\nperft x\nperft -3\nperft 0\n"},
    {"a very long line", long_line(1 << 20) + "\n"},
    {"words in other case and stray commands", "UCI\nQuit\nstop\nponderhit\nGo\n"},
};

// Sends everything at once, then checks the program still answers and ends cleanly.
void expect_survives(const std::string& text, const std::string& what) {
  EngineProcess engine;
  // send() looks at the last character, so the text must not be empty; it adds a newline if none
  // is there, which keeps the next command on a line of its own.
  engine.send(text);
  engine.send("position startpos\nperft 1\nisready");
  // On a timeout or a dead program this returns the lines read so far, so the last one still has
  // to be compared.
  const auto lines = engine.read_until("readyok", 60000);
  ASSERT_FALSE(lines.empty()) << what;
  EXPECT_EQ(lines.back(), "readyok") << what;
  // End of input is the only request to stop; wait_exit gives -1 for a crash by signal or a
  // timeout, so 0 means a normal end.
  engine.close_input();
  EXPECT_EQ(engine.wait_exit(60000), 0) << what;
}

TEST(BadInput, TheProgramSurvivesAndStillAnswers) {
  for (const BadInput& input : BAD_INPUTS) expect_survives(input.text, input.what);
}

TEST(BadInput, TheRestOfAnOverLongLineIsDropped) {
  EngineProcess engine;
  // Cut at the limit, the rest of the line would once run as "quit".
  engine.send(std::string(size_t(1) << 24, 'x') + "quit\nisready");
  const auto lines = engine.read_until("readyok", 60000);
  // Had "quit" run, the output would end before readyok. The exact count also guards the indexing
  // below.
  ASSERT_EQ(lines.size(), 3u);
  // Only the start is compared, leaving the stated limit and the length of the echoed word open.
  EXPECT_EQ(lines[0].rfind("info string input line longer than ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("info string unknown command 'xxxx", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "readyok");
}

TEST(BadInput, AFloodOfLinesDuringASearchIsCutWhileItsCommandsStillAct) {
  EngineProcess engine;
  engine.send("go infinite");
  // Twice as many short lines as can be kept, counting the strings that keep
  // them: each kept one runs as an unknown command after the search.
  const size_t flood = 2 * MAX_DEFERRED_BYTES / (sizeof(std::string) + 1);
  std::string text;
  for (size_t i = 0; i < flood; ++i) text += "x\n";
  engine.send(text + "isready\nstop");
  const auto searched = engine.read_until("bestmove");
  ASSERT_TRUE(has_line_starting(searched, "bestmove ")) << searched.size();
  EXPECT_EQ(count_lines_starting(searched, "info string "), 1);  // the drop, reported once
  EXPECT_TRUE(has_line_starting(searched, "readyok"));

  engine.send("isready");
  const auto after = engine.read_until("readyok");
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back(), "readyok");
  const int run = count_lines_starting(after, "info string unknown command 'x'");
  EXPECT_GT(run, 0);
  EXPECT_LT(size_t(run), flood);
}

TEST(BadInput, FuzzRegressionsStillPass) {
  namespace fs = std::filesystem;
  // A missing directory throws and fails the test, whereas an empty one passes with nothing
  // replayed.
  for (const auto& entry : fs::directory_iterator(KELVARIN_FUZZ_REGRESSIONS)) {
    if (!entry.is_regular_file() || entry.path().filename().string().front() == '.') continue;
    // Binary mode and the raw buffer copy replay the file byte for byte.
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    expect_survives(text.str(), entry.path().filename().string());
  }
}

}  // namespace
