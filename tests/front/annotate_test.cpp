// The annotate batch mode: the marks where the loss is known, the output
// the same whatever the number of jobs, and its command line's faults.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "front/annotate.h"
#include "front/game_analysis.h"
#include "front/pgn_reader.h"

namespace {

PgnGame read_game(const std::string& text) {
  std::istringstream in(text);
  PgnReader reader(in);
  std::optional<PgnGame> game = reader.next();
  EXPECT_TRUE(game && !game->error);
  return std::move(*game);
}

struct Annotated {
  PgnGame game;
  GameAnalysis analysis;
};

Annotated annotate(const std::string& text, AnalysisSettings settings = {}) {
  settings.limits.nodes = 50000;
  Engine engine;
  engine.resize({.hash_mb = 8, .threads = 1});
  PgnGame game = read_game(text);
  const std::atomic<bool> stop{false};
  std::atomic<uint64_t> searched{0};
  const std::vector<PositionVerdict> verdicts = analyse_positions(engine, game, settings, stop, searched);
  EXPECT_EQ(verdicts.size(), game.moves.moves.size() + 1);
  EXPECT_EQ(searched, verdicts.size());
  GameAnalysis analysis = annotate_game(game, verdicts, settings, "test");
  return {std::move(game), std::move(analysis)};
}

const PgnLine* better_line(const PgnMove& m) {
  for (const PgnNote& note : m.notes)
    if (note.variation) return &*note.variation;
  return nullptr;
}

TEST(Annotate, AHangingQueenIsABlunderWithTheBetterLine) {
  const Annotated a = annotate("[FEN \"6k1/1b3ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1\"]\n1. Qd5 Bxd5 *");
  const PgnMove& queen = a.game.moves.moves[0];
  EXPECT_EQ(queen.nags, std::vector<int>{4});
  const PgnLine* line = better_line(queen);
  ASSERT_NE(line, nullptr);
  EXPECT_NE(line->moves.front().san, "Qd5");
  EXPECT_EQ(a.analysis.players[WHITE].blunders, 1);
  EXPECT_TRUE(a.game.moves.moves[1].nags.empty());
  EXPECT_EQ(a.game.moves.moves[1].notes.front().comment.rfind("[%eval -", 0), 0u) << "Black is a queen up";
  // The book's plies are not marked.
  AnalysisSettings book;
  book.skip_plies = 1;
  EXPECT_TRUE(annotate("[FEN \"6k1/1b3ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1\"]\n1. Qd5 Bxd5 *", book)
                  .game.moves.moves[0].nags.empty());
}

TEST(Annotate, AMissedMateInOneIsABlunderAndTheMateIsShown) {
  const Annotated a = annotate("[FEN \"6k1/5ppp/8/8/8/8/1q3PPP/4R1K1 w - - 0 1\"]\n1. h3 Qb1 *");
  const PgnMove& missed = a.game.moves.moves[0];
  EXPECT_EQ(missed.nags, std::vector<int>{4});
  const PgnLine* line = better_line(missed);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->moves.front().san, "Re8#");
  EXPECT_EQ(line->moves.front().notes.front().comment, "[%eval #1]");
}

TEST(Annotate, GoodAndForcedMovesAreNotMarked) {
  // The only move out of check, then mate; the mating move gets no evaluation.
  const Annotated a = annotate("[FEN \"6k1/5ppp/8/8/8/8/5PPP/1r2R1K1 w - - 0 1\"]\n1. Rxb1 h6 2. Rb8+ Kh7 *");
  for (const PgnMove& m : a.game.moves.moves) EXPECT_TRUE(m.nags.empty()) << m.san;
  EXPECT_EQ(a.analysis.players[WHITE].blunders + a.analysis.players[WHITE].mistakes, 0);
  EXPECT_EQ(eval_text(-MATE_SCORE + 3, BLACK), "#2");
  EXPECT_EQ(eval_text(MATE_SCORE - 1, BLACK), "#-1");
  EXPECT_EQ(eval_text(-5, WHITE), "-0.05");
  EXPECT_EQ(eval_text(-123, BLACK), "1.23");
}

struct CommandRun {
  int status;
  std::string out, err;
};

CommandRun run(const std::vector<std::string>& words, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = annotate_command(words, in, out, err);
  return {status, out.str(), err.str()};
}

std::string fixture(const char* name) {
  std::ifstream in(std::string(KELVARIN_PGN_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Annotate, TheOutputIsTheSameWhateverTheJobs) {
  const std::string games = fixture("hand_written.pgn") + fixture("chess960.pgn");
  const CommandRun one = run({"--nodes", "2000", "--jobs", "1", "--quiet"}, games);
  const CommandRun three = run({"--nodes", "2000", "--jobs", "3", "--quiet", "-"}, games);
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, three.out);
  EXPECT_EQ(one.err, "");
  // The annotated games read back with every move and the players' comments.
  std::istringstream written(one.out);
  PgnReader reader(written);
  std::optional<PgnGame> opera = reader.next();
  ASSERT_TRUE(opera && !opera->error);
  EXPECT_EQ(opera->moves.moves.size(), 33u);
  ASSERT_EQ(opera->moves.comments.size(), 2u);
  EXPECT_EQ(opera->moves.comments[1], "The Opera game.");
}

TEST(Annotate, BadInputIsToldAndTheRestAnnotated) {
  const CommandRun bad = run({"--nodes", "500", "--jobs", "2"}, "1. e4 Ke7 *\n\n1. d4 d5 *\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("kelvarin annotate: game 1, line 1: move 1... Ke7 is no legal move here"), std::string::npos)
      << bad.err;
  EXPECT_NE(bad.out.find("{ Ke7 }"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("1. d4"), std::string::npos) << bad.out;

  EXPECT_EQ(run({"--nodes", "500", "/nonexistent/games.pgn"}).status, 1);
  EXPECT_EQ(run({"--nodes", "0"}).status, 2);
  EXPECT_EQ(run({"--blunder", "2"}).status, 2);
  EXPECT_EQ(run({"--frobnicate"}).status, 2);
  EXPECT_EQ(run({"--jobs"}).err, "kelvarin annotate: option '--jobs' needs a value (try kelvarin annotate --help)\n");
  const CommandRun empty = run({"--quiet"}, "");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
  const CommandRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: kelvarin annotate", 0), 0u);
}

}  // namespace
