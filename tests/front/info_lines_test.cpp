// The search's reports written as "info" lines, word for word as GUIs read them.
#include "front/info_lines.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "front/input.h"
#include "front/output.h"

namespace {

// Hands hand-built search reports to an InfoLines and compares everything it wrote with the
// expected text, newlines included. Reports go through a UciOutput into a string stream, so no
// search or engine process runs. An InfoLines built with a Wakeup behaves as for "go": it holds
// early bounds back, shows late current moves and prints the answer. One built without it behaves
// as for bench. Within one InfoLines the order of reports matters, since what a reminder prints
// depends on the lines written before it.
constexpr Move E2E4 = make_move(E2, E4), E7E5 = make_move(E7, E5);

// The cases vary score, bound, table hits and pv length while the other numbers stay fixed, so a
// difference in the text comes from one of those four. No Wakeup is given, which is why the two
// bounds are printed although their time is only 246 ms.
TEST(InfoLines, ALineWithItsScoreBoundCountsAndPv) {
  Board b;
  set_fen(b, START_FEN);
  const Move pv[] = {E2E4, E7E5};
  const SearchCounts counts{.nodes = 1234, .nps = 5000, .hashfull = 7, .tb_hits = std::nullopt, .time_ms = 246};
  const struct {
    // Mate scores count plies from MATE_SCORE and are printed in moves, rounded up: MATE_SCORE - 3
    // is three plies, so "mate 2"; 4 - MATE_SCORE is being mated in four plies, so "mate -2".
    int score;
    Bound bound;
    // Without a value the word "tbhits" is left out altogether, not printed as 0.
    std::optional<uint64_t> tb_hits;
    // How many moves of pv the report gets. With 0 the line ends after the time, without the word
    // "pv".
    int pv_length;
    const char* text;
  } cases[] = {
      {31, Bound::Exact, std::nullopt, 2,
       "info depth 5 seldepth 9 multipv 2 score cp 31 nodes 1234 nps 5000 hashfull 7 time 246 pv e2e4 e7e5"},
      {-40, Bound::Upper, 12, 1,
       "info depth 5 seldepth 9 multipv 2 score cp -40 upperbound nodes 1234 nps 5000 hashfull 7 tbhits 12 time 246 "
       "pv e2e4"},
      {MATE_SCORE - 3, Bound::Lower, std::nullopt, 0,
       "info depth 5 seldepth 9 multipv 2 score mate 2 lowerbound nodes 1234 nps 5000 hashfull 7 time 246"},
      {4 - MATE_SCORE, Bound::Exact, std::nullopt, 0,
       "info depth 5 seldepth 9 multipv 2 score mate -2 nodes 1234 nps 5000 hashfull 7 time 246"},
      // A tablebase win is shown in centipawns, never as a mate.
      {TB_WIN_SCORE - 10, Bound::Exact, 3, 0,
       "info depth 5 seldepth 9 multipv 2 score cp 15853 nodes 1234 nps 5000 hashfull 7 tbhits 3 time 246"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    UciOutput output(out);
    InfoLines info(output, b);
    LineReport report{.depth = 5,
                      .seldepth = 9,
                      .multipv = 2,
                      .score = c.score,
                      .bound = c.bound,
                      .wdl = {},
                      .counts = counts,
                      .pv = std::span(pv, size_t(c.pv_length))};
    // The shared counts hold no table hits, so each case puts in its own before the line is
    // written.
    report.counts.tb_hits = c.tb_hits;
    info.line(report);
    EXPECT_EQ(out.str(), std::string(c.text) + "\n");
  }
}

// With UCI_ShowWDL on, "wdl W D L" follows the score and its bound; off, the
// line is as it ever was.
TEST(InfoLines, WinDrawLossFollowsTheScoreOnlyWhenShown) {
  Board b;
  set_fen(b, START_FEN);
  const Move pv[] = {E2E4};
  // The win, draw and loss numbers are filled in for both runs, so only show_wdl decides whether
  // they appear.
  const LineReport report{.depth = 3,
                          .seldepth = 4,
                          .multipv = 1,
                          .score = 35,
                          .bound = Bound::Lower,
                          .wdl = {.win = 120, .draw = 830, .loss = 50},
                          .counts = {.nodes = 9, .nps = 9000, .hashfull = 0, .tb_hits = std::nullopt, .time_ms = 1},
                          .pv = pv};
  for (const bool shown : {false, true}) {
    std::ostringstream out;
    UciOutput output(out);
    InfoLines info(output, b);
    info.show_wdl(shown);
    info.line(report);
    EXPECT_EQ(out.str(), std::string("info depth 3 seldepth 4 multipv 1 score cp 35 lowerbound") +
                             (shown ? " wdl 120 830 50" : "") + " nodes 9 nps 9000 hashfull 0 time 1 pv e2e4\n");
  }
}

// The current move is shown from CURRENT_MOVE_SHOWN_MS on, and the answer
// wakes the command loop once it is written.
TEST(InfoLines, CountsCurrentMovesNoMoveAndTheAnswer) {
  Board b;
  set_fen(b, START_FEN);
  std::ostringstream out;
  UciOutput output(out);
  Wakeup answered;
  // Polled with a timeout of 0, this tells at once whether the wakeup has been signalled, without
  // blocking the test.
  pollfd woken{answered.descriptor(), POLLIN, 0};
  InfoLines info(output, b, answered);
  info.counts({.nodes = 10, .nps = 20, .hashfull = 0, .tb_hits = 4, .time_ms = 500});
  // One millisecond too early, so move number 2 must be missing from the text below, while number
  // 3, exactly at the limit, is there.
  info.current_move({.depth = 12, .move = E2E4, .number = 2, .time_ms = CURRENT_MOVE_SHOWN_MS - 1});
  info.current_move({.depth = 12, .move = E2E4, .number = 3, .time_ms = CURRENT_MOVE_SHOWN_MS});
  // True gives the "mate 0" line and false the "cp 0" line, both at depth 0.
  info.no_move(true);
  info.no_move(false);
  // None of the reports so far may wake the command loop; only the answer below does.
  EXPECT_EQ(poll(&woken, 1, 0), 0);
  info.best_move(E2E4, E7E5);
  EXPECT_EQ(poll(&woken, 1, 0), 1);
  // Move 0 is written as "0000", and a ponder move of 0 leaves out the word "ponder".
  info.best_move(0, 0);
  EXPECT_EQ(out.str(),
            "info nodes 10 nps 20 hashfull 0 tbhits 4 time 500\n"
            "info depth 12 currmove e2e4 currmovenumber 3\n"
            "info depth 0 score mate 0\n"
            "info depth 0 score cp 0\n"
            "bestmove e2e4 ponder e7e5\n"
            "bestmove 0000\n");

  // A bench prints no current moves, as its lines must not depend on how long
  // it takes, and no answer.
  std::ostringstream quiet;
  UciOutput quiet_output(quiet);
  InfoLines bench(quiet_output, b);
  // The time is well past the limit, so the silence comes from the missing Wakeup and not from
  // being early.
  bench.current_move({.depth = 12, .move = E2E4, .number = 3, .time_ms = 2 * CURRENT_MOVE_SHOWN_MS});
  bench.best_move(E2E4, E7E5);
  EXPECT_EQ(quiet.str(), "");
}

// For "go", a failed aspiration search's bound is shown only from
// BOUND_LINES_SHOWN_MS on, and a reminder of the answer's line only where a
// bound was written after it (else the counts); the answer's own line is
// always shown. Bench shows every bound, however soon.
TEST(InfoLines, BoundLinesAndTheAnswersLine) {
  Board b;
  set_fen(b, START_FEN);
  const Move pv[] = {E2E4, E7E5};
  // The reports differ only in bound, role and time. Their pv refers to the array above, which has
  // to outlive them.
  const auto report = [&](Bound bound, LineRole role, int64_t time_ms) {
    return LineReport{.depth = 9,
                      .seldepth = 12,
                      .multipv = 1,
                      .score = 20,
                      .bound = bound,
                      .wdl = {},
                      .counts = {.nodes = 5, .nps = 6, .hashfull = 7, .tb_hits = std::nullopt, .time_ms = time_ms},
                      .pv = pv,
                      .role = role};
  };
  const std::string exact = "info depth 9 seldepth 12 multipv 1 score cp 20 nodes 5 nps 6 hashfull 7 time ";
  const std::string lower = "info depth 9 seldepth 12 multipv 1 score cp 20 lowerbound nodes 5 nps 6 hashfull 7 time ";
  const std::string upper = "info depth 9 seldepth 12 multipv 1 score cp 20 upperbound nodes 5 nps 6 hashfull 7 time ";
  // The expected texts below spell these times out as 2999 and 3000, so they must change along
  // with BOUND_LINES_SHOWN_MS.
  const int64_t soon = BOUND_LINES_SHOWN_MS - 1, late = BOUND_LINES_SHOWN_MS;
  const struct {
    std::vector<LineReport> reports;
    std::string go, bench;
  } cases[] = {
      {{report(Bound::Exact, LineRole::Progress, 1), report(Bound::Lower, LineRole::Progress, soon),
        report(Bound::Upper, LineRole::Progress, late)},
       exact + "1 pv e2e4 e7e5\n" + upper + "3000 pv e2e4 e7e5\n",
       exact + "1 pv e2e4 e7e5\n" + lower + "2999 pv e2e4 e7e5\n" + upper + "3000 pv e2e4 e7e5\n"},
      // The bound was not shown: the GUI's last score is the exact one.
      {{report(Bound::Exact, LineRole::Progress, 1), report(Bound::Upper, LineRole::Progress, 2),
        report(Bound::Exact, LineRole::Reminder, 3)},
       exact + "1 pv e2e4 e7e5\ninfo nodes 5 nps 6 hashfull 7 time 3\n",
       exact + "1 pv e2e4 e7e5\n" + upper + "2 pv e2e4 e7e5\n" + exact + "3 pv e2e4 e7e5\n"},
      {{report(Bound::Exact, LineRole::Progress, 1), report(Bound::Lower, LineRole::Progress, late),
        report(Bound::Exact, LineRole::Reminder, late + 1)},
       exact + "1 pv e2e4 e7e5\n" + lower + "3000 pv e2e4 e7e5\n" + exact + "3001 pv e2e4 e7e5\n",
       exact + "1 pv e2e4 e7e5\n" + lower + "3000 pv e2e4 e7e5\n" + exact + "3001 pv e2e4 e7e5\n"},
      {{report(Bound::Exact, LineRole::Progress, 1), report(Bound::Lower, LineRole::Answer, 2)},
       exact + "1 pv e2e4 e7e5\n" + lower + "2 pv e2e4 e7e5\n",
       exact + "1 pv e2e4 e7e5\n" + lower + "2 pv e2e4 e7e5\n"},
  };
  // Both writers start afresh in each case, as a bound written in an earlier case would change
  // what a reminder prints.
  for (const auto& c : cases) {
    std::ostringstream go_text, bench_text;
    UciOutput go_output(go_text), bench_output(bench_text);
    Wakeup answered;
    // The same reports go to both; the Wakeup alone makes the first one follow the rules for "go".
    InfoLines go(go_output, b, answered), bench(bench_output, b);
    for (const LineReport& r : c.reports) {
      go.line(r);
      bench.line(r);
    }
    EXPECT_EQ(go_text.str(), c.go);
    EXPECT_EQ(bench_text.str(), c.bench);
  }
}

TEST(InfoLines, CastlingIsWrittenAsTheRootPositionWritesIt) {
  Board b;
  // The same move value, king from e1 to g1, serves both cases; only the position's chess960
  // setting changes the text, to the king's square and the rook's, "e1h1".
  const Move castle = make_move(E1, G1, CASTLING);
  const struct {
    bool chess960;
    const char* text;
  } cases[] = {{false, "e1g1"}, {true, "e1h1"}};
  for (const auto& c : cases) {
    set_fen(b, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", c.chess960);
    std::ostringstream out;
    UciOutput output(out);
    Wakeup answered;
    InfoLines info(output, b, answered);
    // Sent exactly at the time limit and to an InfoLines with a Wakeup, since otherwise no current
    // move would be printed.
    info.current_move({.depth = 1, .move = castle, .number = 1, .time_ms = CURRENT_MOVE_SHOWN_MS});
    EXPECT_EQ(out.str(), std::string("info depth 1 currmove ") + c.text + " currmovenumber 1\n");
  }
}

}  // namespace
