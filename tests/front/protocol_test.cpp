// The command loop of the real program, driven over a pipe.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_checks.h"
#include "front/long_game.h"
#include "front/reply_lines.h"
#include "search/tablebase.h"

namespace {

struct EngineRun {
  std::string out;
  int status;  // exit status, or -1 when the program did not exit normally
};

// Runs the engine with `args` on the command line and `input` on standard input.
EngineRun run_engine(const std::string& input, const std::string& args = "") {
  // mkstemp replaces the X's in place with a unique name and creates the file, so the path has to
  // be a writable array.
  char path[] = "/tmp/kelvarin_input_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {"", -1};
  // A single write may take fewer bytes than asked, so the loop goes on from where the last one
  // stopped. If writing fails, the engine runs on the part already in the file.
  for (size_t done = 0; done < input.size();) {
    const ssize_t n = write(fd, input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(fd);
  // The binary's path is quoted against spaces, but args is left to the shell, which is how a
  // caller can pass a redirection such as 2>/dev/null. Input from a file ends by itself, so the
  // engine sees the end of its input even without quit.
  const std::string command = std::string("'") + KELVARIN_BINARY + "' " + args + " < " + path;
  FILE* pipe = popen(command.c_str(), "r");
  EngineRun run{"", -1};
  if (pipe) {
    char buffer[4096];
    // The output is read to its end before pclose waits for the program. Waiting first could hang,
    // with the engine blocked on a full pipe.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = pclose(pipe);
    // pclose reports on the shell that popen started, and the shell passes on the exit status of
    // the engine, its last command.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  unlink(path);
  return run;
}

TEST(Protocol, UciReply) {
  const EngineRun run = run_engine("uci\n");
  EXPECT_EQ(run.status, 0);
  // The reply is compared as a whole, so the order, defaults and ranges of the options are fixed
  // here too. The four Syzygy options are expected just where the build supports tablebases.
  EXPECT_EQ(run.out,
            "id name Kelvarin " KELVARIN_VERSION "\n"
            "id author Merrowin\n"
            "option name Hash type spin default 16 min 1 max 8192\n"
            "option name Clear Hash type button\n"
            "option name Contempt type spin default 25 min 0 max 100\n"
            "option name Ponder type check default false\n"
            "option name UCI_LimitStrength type check default false\n"
            "option name UCI_Elo type spin default 1500 min 1500 max 2700\n"
            "option name Threads type spin default 1 min 1 max 1024\n"
            "option name MultiPV type spin default 1 min 1 max 256\n"
            "option name Move Overhead type spin default 0 min 0 max 5000\n"
            "option name UCI_Chess960 type check default false\n"
            "option name UCI_AnalyseMode type check default false\n"
            "option name UCI_ShowWDL type check default false\n" +
                std::string(tablebases_supported()
                                ? "option name SyzygyPath type string default <empty>\n"
                                  "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
                                  "option name Syzygy50MoveRule type check default true\n"
                                  "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n"
                                : "") +
                "uciok\n");
}

// Input that runs no command, or ends the program before the next one.
TEST(Protocol, LinesThatPrintNothing) {
  // Reaching the end of the input is a normal exit with status 0, like quit. Words after quit are
  // ignored, and the uci or isready on the next line must stay unanswered. Accepted positions are
  // silent, too.
  const char* inputs[] = {
      "",
      "\n\n",
      "   \n\t \n",
      "ucinewgame\n",
      "stop\nponderhit\nregister later\ndebug on\ndebug off\n",
      "quit\nuci\n",
      "quit now\nisready\n",
      "  quit\nisready\n",
      "position startpos\nposition fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2\n",
  };
  for (const char* input : inputs) {
    const EngineRun run = run_engine(input);
    EXPECT_EQ(run.status, 0) << '"' << input << '"';
    EXPECT_EQ(run.out, "") << '"' << input << '"';
  }
}

TEST(Protocol, UnknownCommandsAreNamed) {
  const struct {
    const char* input;
    const char* named;
  } cases[] = {
      {"UCI\n", "'UCI'"},
      {"IsReady\n", "'IsReady'"},
      {"foo bar\n", "'foo'"},
      {"debug maybe\n", "'maybe'"},
      {"\x01\x02 go\n", "'?" "?'"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = lines_of(run_engine(c.input).out);
    ASSERT_EQ(lines.size(), 1u) << c.input;
    EXPECT_EQ(lines[0].rfind("info string ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
  }
}

TEST(Protocol, IsReadyAndWindowsLineEnds) {
  EXPECT_EQ(run_engine("isready\nisready\n").out, "readyok\nreadyok\n");
  const std::vector<std::string> lines =
      lines_of(run_engine("isready\r\nposition startpos moves e2e4\r\nperft 1\r\nquit\r\nisready\r\n").out);
  // One readyok, 20 moves and their total make 22 lines. A carriage return kept on a word would
  // break the commands, and an answer to the isready after quit would be a 23rd line.
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], "readyok");
  EXPECT_EQ(lines[1], "b8a6");  // e2e4 was played: Black is to move
  EXPECT_EQ(lines[5], "a7a5");  // Black's pawn targets ascend: double pushes first
  EXPECT_EQ(lines[21], "20");
}

TEST(Protocol, PerftWorksOnTheStartPositionBeforeAnyPositionCommand) {
  const std::vector<std::string> lines = lines_of(run_engine("perft 1\nperft 2\n").out);
  // Each perft prints 20 root moves and a total, so 21 lines twice. At depth 1 a move stands
  // alone; at depth 2 a tab and its own count follow.
  ASSERT_EQ(lines.size(), 42u);
  EXPECT_EQ(lines[0], "b1a3");
  EXPECT_EQ(lines[20], "20");
  EXPECT_EQ(lines[21], "b1a3\t20");
  EXPECT_EQ(lines[41], "400");
}

TEST(Protocol, PerftDepthsFromZeroUp) {
  EXPECT_EQ(run_engine("perft 0\n").out, "1\n");
  // A missing depth is reported under the command's name and a bad one in quotes. In "perft one 2"
  // the first word decides, and the valid number after it is not used.
  const struct {
    const char* input;
    const char* named;
  } refused[] = {{"perft\n", "perft"}, {"perft abc\n", "'abc'"}, {"perft one 2\n", "'one'"}, {"perft -1\n", "'-1'"}};
  for (const auto& c : refused) {
    const std::vector<std::string> lines = lines_of(run_engine(c.input).out);
    ASSERT_EQ(lines.size(), 1u) << c.input;
    EXPECT_EQ(lines[0].rfind("info string ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
  }
}

// The table of terms between the FEN and the score is eval_text_test's.
TEST(Protocol, EvalPrintsTheDiagramTheFenAndAScore) {
  const std::vector<std::string> lines = lines_of(run_engine("eval\n").out);
  // Eight diagram lines, the FEN and the score make ten, so more than ten means that at least one
  // line stands between the FEN and the score.
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], " r n b q k b n r");
  EXPECT_EQ(lines[7], " R N B Q K B N R");
  EXPECT_EQ(lines[8], START_FEN);
  EXPECT_EQ(lines.back().rfind("eval = ", 0), 0u) << lines.back();
}

TEST(Protocol, RefusedPositionKeepsThePreviousOne) {
  const std::string input =
      "position startpos moves e2e4\n"
      "position fen 8/8/8/8/8/8/8/Kk6 w - - 0 1\n"
      "position fen 8/8/8/8/8/8/8/4K3 w - - 0 1 moves e1d1\n"
      "position fen 4k3/8/8/8/8/8/8/4K2P w - - 0 1\n"
      "perft 1\n";
  const std::vector<std::string> lines = lines_of(run_engine(input).out);
  // Three refusals with one line each, then Black's 20 moves and the total: 3 + 20 + 1 = 24. The
  // list behind the second bad FEN must not add a line of its own.
  ASSERT_EQ(lines.size(), 24u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i].rfind("info string ", 0), 0u) << lines[i];
  EXPECT_EQ(lines[3], "b8a6");  // Black to move after e2e4
  EXPECT_EQ(lines[23], "20");
}

TEST(Protocol, IllegalMoveStopsTheMoveList) {
  // By the second e2e4 the white king stands on e2, so the word would move it two squares and is
  // refused. The g8f6 after it is dropped.
  const EngineRun run = run_engine("position startpos moves e2e4 e7e5 e1e2 e8e7 e2e4 g8f6\nperft 1\n");
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("info string ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("e2e4"), std::string::npos) << lines[0];
  // e1e2 and e8e7 stand; White is to move.
  EXPECT_EQ(lines.size(), 1u + 24u);
  EXPECT_EQ(lines.back(), "23");
}

TEST(Protocol, ShortFenFromTheBenchList) {
  const EngineRun run = run_engine("position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -\nperft 3\neval\n");
  const std::vector<std::string> lines = lines_of(run.out);
  // 14 root moves and the total, then the diagram, the FEN, the terms and the score.
  ASSERT_GT(lines.size(), 14u + 1u + 10u);
  EXPECT_EQ(lines[14], "2812");
  EXPECT_EQ(lines[23], "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
  EXPECT_EQ(lines.back().rfind("eval = ", 0), 0u) << lines.back();
}

TEST(Protocol, TheMostMovesALegalPositionHas) {
  const EngineRun run = run_engine("position fen R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1\nperft 1\nperft 3\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = lines_of(run.out);
  // Each perft lists 218 root moves and a total, whatever its depth.
  ASSERT_EQ(lines.size(), 219u + 219u);
  EXPECT_EQ(lines[218], "218");
  EXPECT_EQ(lines.back(), "19073");
}

TEST(Protocol, AGameOfTwoThousandPlies) {
  const long_game::Game game = long_game::random_walk(2000);
  ASSERT_EQ(game.moves.size(), 2000u);
  auto reference = board_checks::board_from(game.final_fen);
  const uint64_t expected = perft(*reference, 2).leaves;

  const EngineRun run = run_engine("position startpos moves " + long_game::joined(game.moves) + "\nperft 2\neval\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = lines_of(run.out);
  // The eval's FEN follows its diagram of 8 lines, which follows perft's count.
  const auto fen = std::find(lines.begin(), lines.end(), game.final_fen);
  ASSERT_NE(fen, lines.end());
  // The line nine places before the FEN is read next, so that many lines must exist. Eight of them
  // are the diagram, and the ninth is perft's total.
  ASSERT_GE(fen - lines.begin(), 9);
  EXPECT_EQ(*(fen - 9), std::to_string(expected));
}

TEST(Protocol, TwoThousandPliesOfRepetitionThenMore) {
  const std::string shuffle = long_game::joined(long_game::knight_shuffle(2000).moves);
  // The second position command sends the whole game again with one more move. It must start over
  // from the start position and not add to the 2000 plies already played.
  const EngineRun run = run_engine("position startpos moves " + shuffle + "\nperft 2\nposition startpos moves " + shuffle +
                             " e2e4\nperft 1\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 21u + 21u);
  EXPECT_EQ(lines[20], "400");
  EXPECT_EQ(lines[41], "20");
}

// Arguments it does not know are refused before any command is read.
TEST(Protocol, CommandLineArguments) {
  // The redirection travels in args and silences the engine's error stream. Status 2 with empty
  // output shows that the waiting uci was not answered.
  const EngineRun unknown = run_engine("uci\n", "nonsense 2>/dev/null");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  const EngineRun two = run_engine("isready\n", "two words 2>/dev/null");
  EXPECT_EQ(two.status, 2);
  EXPECT_EQ(two.out, "");
}

}  // namespace
