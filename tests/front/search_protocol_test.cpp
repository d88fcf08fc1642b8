// The search commands over the protocol: go, stop, isready, ucinewgame, setoption.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "engine/engine.h"
#include "front/engine_process.h"
#include "front/reply_lines.h"
#include "search/tablebase.h"

namespace {

// These tests run an engine as a separate process, write UCI command lines to it and check what it
// prints. Reading goes on up to an awaited word, so each batch of lines ends with the answer and
// leaves later output for the next read. In a search's batch the last line is the "bestmove" and
// the one before it is the final report, whose numbers show which limit ended the search. Two
// tests also use the engine's own board code: one asks whether its tables are built in, the other
// checks that the moves answered are legal.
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
  // The pause lets the search get under way, so that "stop" meets a running search and not one
  // about to start.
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
  // "stop" can already be waiting when the search begins; it must neither be lost nor keep a move
  // from being given.
  engine.send("go infinite\nstop\n");
  const auto lines = engine.read_until("bestmove", 5000);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
}

TEST(SearchProtocol, MovetimeAndClockEndTheSearch) {
  EngineProcess engine;
  // White is to move, so the second case must budget from wtime: a share of Black's 1000000 ms
  // could run far past the limits below. The third has no time at all and must still give a move.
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

// The first iteration's best move wins a rook, which halves a clock's budget
// for the later ones, but a movetime is spent whole. Only a lower bound on
// the time taken: a loaded machine answers later, never sooner.
TEST(SearchProtocol, MovetimeIsSpentWhole) {
  EngineProcess engine;
  // Waiting for "readyok" keeps start-up out of the measured time, where it could hide a search
  // that ended too early.
  engine.send("position fen r3k3/8/8/8/8/8/8/R3K3 w Qq - 0 1\nisready");
  engine.read_until("readyok");
  const auto start = std::chrono::steady_clock::now();
  engine.send("go movetime 1000");
  const auto lines = engine.read_until("bestmove");
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_FALSE(lines.empty());
  // Thirteen characters are "bestmove " and a four-letter move, so a ponder move after it does not
  // matter.
  EXPECT_EQ(lines.back().substr(0, 13), "bestmove a1a8") << lines.back();
  EXPECT_GE(elapsed, 1000);
}

TEST(SearchProtocol, NodeBudget) {
  EngineProcess engine;
  engine.send("go nodes 20000");
  const auto lines = engine.read_until("bestmove");
  ASSERT_GE(lines.size(), 2u);
  for (const std::string& line : lines) {
    if (starts_with(line, "info")) {
      // 20224 is 79 * 256, the first multiple of 256 past 20000: the budget may be overrun, but by
      // no more than 224 nodes.
      EXPECT_LE(field(line, "nodes"), 20224) << line;
    }
  }
}

TEST(SearchProtocol, UciAnnouncesDefaultsNotTheValuesSet) {
  EngineProcess engine;
  // 64 is a valid Hash, while 500 is beyond Contempt's maximum of 100; neither may show up in the
  // defaults announced.
  engine.send("setoption name Hash value 64\nsetoption name Contempt value 500\nucinewgame\nuci");
  const auto lines = engine.read_until("uciok");
  // The count includes "uciok" itself; a build with tablebases prints four lines more.
  ASSERT_EQ(lines.size(), tablebases_supported() ? 19u : 15u);
  EXPECT_EQ(lines[2], "option name Hash type spin default 16 min 1 max 8192");
  EXPECT_EQ(lines[4], "option name Contempt type spin default 25 min 0 max 100");
  engine.send("isready");
  EXPECT_EQ(engine.read_until("readyok"), std::vector<std::string>{"readyok"});
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Mate in one, by castling alone: b1 to c1 and the rook from a1 to d1.
constexpr const char* CASTLING_MATES = "2rkr3/2p1p3/8/8/8/8/8/RK6 w Q - 0 1";

TEST(SearchProtocol, Chess960CastlingIsTheKingTakingItsRookInEveryLine) {
  EngineProcess engine;
  // The option goes first because it decides how the FEN's castling right is read; without it the
  // right is dropped and b1a1 is no move.
  engine.send(std::string("setoption name UCI_Chess960 value true\nposition fen ") + CASTLING_MATES +
              "\ngo depth 6");
  auto lines = engine.read_until("bestmove");
  ASSERT_GE(lines.size(), 2u);
  // The whole line is compared: after mate there is no reply to ponder on.
  EXPECT_EQ(lines.back(), "bestmove b1a1");
  EXPECT_NE(lines[lines.size() - 2].find(" score mate 1 "), std::string::npos) << lines[lines.size() - 2];
  EXPECT_NE(lines[lines.size() - 2].find(" pv b1a1"), std::string::npos) << lines[lines.size() - 2];
  // The king's own step to c1 is another move.
  engine.send("perft 1");
  // Twelve moves: the king's four steps (a2, b2, c2, c1), the rook's seven up the a-file, and
  // castling.
  lines = engine.read_until("12");
  EXPECT_TRUE(has_line(lines, "b1a1")) << lines.size();
  EXPECT_TRUE(has_line(lines, "b1c1")) << lines.size();
  EXPECT_EQ(lines.back(), "12");

  // A search of an open Chess960 game answers with legal moves of it.
  const char* game = "2rk1r2/pppbqppp/2n2n2/4p3/4P3/2N2N2/PPPBQPPP/2RK1R2 w KQkq - 0 1";
  engine.send(std::string("position fen ") + game + "\ngo depth 6");
  lines = engine.read_until("bestmove");
  ASSERT_FALSE(lines.empty());
  std::istringstream words(lines.back());
  std::string word, best, ponder;
  // The second read into word takes "ponder"; if the line ends after the best move, ponder stays
  // empty.
  words >> word >> best >> word >> ponder;
  const auto b = std::make_unique<Board>();
  set_fen(*b, game, true);
  const Move m = move_from_text(*b, best);
  ASSERT_NE(m, 0) << lines.back();
  // The ponder move is the opponent's reply, so it can be looked up only once the best move is on
  // the board.
  play(*b, m);
  if (!ponder.empty()) {
    EXPECT_NE(move_from_text(*b, ponder), 0) << lines.back();
  }
}

TEST(SearchProtocol, WithoutChess960TheKingAndRookKeepNoRightOffTheirHomes) {
  EngineProcess engine;
  engine.send(std::string("position fen ") + CASTLING_MATES + "\nperft 1");
  // The same position has one move fewer here, the castling: four king steps and seven rook moves.
  const auto lines = engine.read_until("11");
  EXPECT_EQ(lines.back(), "11");
  EXPECT_FALSE(has_line(lines, "b1a1"));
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
  // 320 shifted left by 20 is 320 MB in bytes, far too little address space for the 8192 MB asked
  // for next.
  EngineProcess engine(rlim_t(320) << 20);
  engine.send("setoption name Hash value 8192\nisready");
  const auto lines = engine.read_until("readyok");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(starts_with(lines[0], "info string Hash 8192 MB could not be allocated, using ")) << lines[0];
  // Skips the six characters of "using "; the conversion then stops at the first character after
  // the digits.
  const long long used = std::stoll(lines[0].substr(lines[0].rfind("using ") + 6));
  EXPECT_GE(used, 1);
  // The size reached depends on what else the process has mapped, so a range is checked; 512, the
  // next power of two, would exceed the 320 MB limit.
  EXPECT_LE(used, 256);
  // The option now holds the size in use, so it is not tried again; the table works.
  engine.send("isready");
  EXPECT_EQ(engine.read_until("readyok"), std::vector<std::string>{"readyok"});
  engine.send("go depth 4");
  EXPECT_TRUE(starts_with(engine.read_until("bestmove").back(), "bestmove "));
}

}  // namespace
