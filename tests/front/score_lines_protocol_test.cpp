// What a GUI records of a search's score: the last score line before
// "bestmove", which XBoard writes into the game and ChessX and PyChess show
// without its bound word. It must be the line of the move played, and a
// short search shows no bound of a failed aspiration search at all.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "front/engine_process.h"
#include "front/reply_lines.h"
#include "search/tablebase.h"

namespace {

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string first_pv_move(const std::string& line) {
  const std::vector<std::string> w = words_of(line);
  for (size_t i = 0; i + 1 < w.size(); ++i)
    if (w[i] == "pv") return w[i + 1];
  return "";
}

bool is_bound(const std::string& line) {
  return line.find(" lowerbound ") != std::string::npos || line.find(" upperbound ") != std::string::npos;
}

// The reply to one search: no bound line but the last score line, which
// names the answer as its first move and is a bound only where the answer
// is a move that only a failed-high search has proven; and a ponder move
// where `ponder` asks for one.
void expect_answer_line(const std::vector<std::string>& lines, bool ponder) {
  ASSERT_FALSE(lines.empty());
  const std::vector<std::string> answer = words_of(lines.back());
  ASSERT_GE(answer.size(), 2u) << lines.back();
  ASSERT_EQ(answer[0], "bestmove") << lines.back();
  std::vector<const std::string*> scored;
  for (const std::string& line : lines)
    if (starts_with(line, "info depth ") && line.find(" score ") != std::string::npos) scored.push_back(&line);
  ASSERT_FALSE(scored.empty());
  for (size_t k = 0; k + 1 < scored.size(); ++k) EXPECT_FALSE(is_bound(*scored[k])) << *scored[k];
  const std::string& last = *scored.back();
  EXPECT_EQ(first_pv_move(last), answer[1]) << last;
  if (is_bound(last)) {
    EXPECT_NE(last.find(" lowerbound "), std::string::npos) << last;
    ASSERT_GE(scored.size(), 2u);
    EXPECT_NE(first_pv_move(*scored[scored.size() - 2]), answer[1]) << last;
  }
  if (ponder) {
    EXPECT_EQ(answer.size(), 4u) << lines.back();
  }
}

// A won rook ending, with the tables where the build has them, at 2
// threads: clock searches stopped by their budget, and searches stopped by
// the GUI at a few moments; the answer always has a ponder move here.
TEST(ScoreLines, TheLastScoreLineIsTheAnswersAndShortSearchesShowNoBounds) {
  EngineProcess engine;
  std::string setup = "setoption name Threads value 2\n";
  if (tablebases_supported()) setup += std::string("setoption name SyzygyPath value ") + KELVARIN_SYZYGY_DATA + "\n";
  engine.send(setup + "isready");
  engine.read_until("readyok");
  const char* position = "position fen 1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1";
  for (const char* go : {"go wtime 3000 btime 3000 winc 100 binc 100", "go wtime 6000 btime 6000 winc 0 binc 0",
                         "go movetime 300", "go movetime 700"}) {
    SCOPED_TRACE(go);
    engine.send(std::string(position) + "\n" + go);
    expect_answer_line(engine.read_until("bestmove"), true);
  }
  for (const int pause : {50, 200, 450}) {
    SCOPED_TRACE(pause);
    engine.send(std::string(position) + "\ngo infinite");
    pause_ms(pause);
    engine.send("stop");
    expect_answer_line(engine.read_until("bestmove"), true);
  }
}

// The same of middlegame searches from the start position on, one thread.
TEST(ScoreLines, MiddlegameSearchesEndOnTheAnswersLine) {
  EngineProcess engine;
  for (const char* position : {"position startpos", "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4",
                               "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8"}) {
    SCOPED_TRACE(position);
    engine.send(std::string(position) + "\ngo wtime 4000 btime 4000 winc 50 binc 50");
    expect_answer_line(engine.read_until("bestmove"), false);
    engine.send(std::string(position) + "\ngo infinite");
    pause_ms(250);
    engine.send("stop");
    expect_answer_line(engine.read_until("bestmove"), false);
  }
}

}  // namespace
