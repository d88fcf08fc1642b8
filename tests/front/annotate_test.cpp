// The annotate batch mode: the marks where the loss is known, the output
// the same whatever the number of jobs, the summary, the graphs, and the
// faults of its input, its command line and its report files.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "front/annotate.h"
#include "front/annotate_report.h"
#include "front/game_analysis.h"
#include "front/game_graph.h"
#include "front/long_game.h"
#include "front/pgn_reader.h"
#include "front/pgn_writer.h"
#include "movegen/san.h"
#include "platform/platform.h"
#include "search/tablebase.h"

#ifndef _WIN32
#include "front/engine_command.h"
#endif

namespace {

// Parses just the first game in the text; a game that is absent or has a parse error fails the
// calling test here, not later in some odd check on its moves.
PgnGame read_game(const std::string& text) {
  std::istringstream in(text);
  PgnReader reader(in);
  std::optional<PgnGame> game = reader.next();
  EXPECT_TRUE(game && !game->error);
  return std::move(*game);
}

// The two halves of one run: the game carries the marks, evaluations and variations written onto
// its moves, the analysis carries the verdict on each position and the players' totals.
struct Annotated {
  PgnGame game;
  GameAnalysis analysis;
};

// Takes the text through the library's own steps without the command: read the game, search its
// positions, then write the marks. The settings come by value, so the node limit set here replaces
// the caller's and leaves the caller's copy alone. A limit in nodes, on one thread, keeps the
// result from hanging on the machine's speed.
Annotated annotate(const std::string& text, AnalysisSettings settings = {}) {
  settings.limits.nodes = 50000;
  Engine engine;
  engine.resize({.hash_mb = 8, .threads = 1});
  PgnGame game = read_game(text);
  const std::atomic<bool> stop{false};
  std::atomic<uint64_t> searched{0};
  const std::vector<PositionVerdict> verdicts = analyse_positions(engine, game, settings, stop, searched);
  // A game of n moves has n + 1 positions, the start and one after each move: 1. Qd5 Bxd5 is two
  // moves and needs three verdicts.
  EXPECT_EQ(verdicts.size(), game.moves.moves.size() + 1);
  // The progress counter must reach the number of positions too, so a position that gets its
  // verdict without a full search still counts as done.
  EXPECT_EQ(searched, verdicts.size());
  GameAnalysis analysis = annotate_game(game, verdicts, settings, "test");
  // annotate_game has already written its marks into the game by now, so the game must be moved
  // out after that call, not before.
  return {std::move(game), std::move(analysis)};
}

// Returns the first variation among the move's notes, or null when there is none. The pointer
// leads into the move's own notes, so it is good only while that move lives.
const PgnLine* better_line(const PgnMove& m) {
  for (const PgnNote& note : m.notes)
    if (note.variation) return &*note.variation;
  return nullptr;
}

// The first note of a move: annotate's evaluation.
std::string first_eval(const PgnMove& m) { return m.notes.empty() ? "" : m.notes.front().comment; }

TEST(Annotate, AHangingQueenIsABlunderWithTheBetterLine) {
  const Annotated a = annotate("[FEN \"6k1/1b3ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1\"]\n1. Qd5 Bxd5 *");
  // The queen steps onto the bishop's diagonal from b7 and is taken at once, though Qd8 was mate:
  // the black king is shut in behind its pawns on f7, g7 and h7.
  const PgnMove& queen = a.game.moves.moves[0];
  EXPECT_EQ(queen.nags, std::vector<int>{4});
  const PgnLine* line = better_line(queen);
  ASSERT_NE(line, nullptr);
  EXPECT_NE(line->moves.front().san, "Qd5");
  EXPECT_EQ(a.analysis.players[WHITE].blunders, 1);
  EXPECT_TRUE(a.game.moves.moves[1].nags.empty());
  // Evaluations are written from White's side, so a minus sign means Black is ahead. rfind with
  // position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(a.game.moves.moves[1].notes.front().comment.rfind("[%eval -", 0), 0u) << "Black is a queen up";
  // Taking the queen keeps the score: the material it removes is no loss of expected score.
  EXPECT_GT(a.analysis.players[BLACK].accuracy(), 99.0);
  // The book's plies are not marked.
  AnalysisSettings book;
  // One ply skipped covers exactly 1. Qd5, so the blunder marked above must now go unmarked.
  book.skip_plies = 1;
  EXPECT_TRUE(annotate("[FEN \"6k1/1b3ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1\"]\n1. Qd5 Bxd5 *", book)
                  .game.moves.moves[0].nags.empty());
}

TEST(Annotate, WithMultiPVAMarkedMoveGetsTheOtherLinesButItsOwn) {
  AnalysisSettings settings;
  settings.multipv = 3;
  const Annotated a = annotate("[FEN \"6k1/1b3ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1\"]\n1. Qd5 Bxd5 *", settings);
  const PgnMove& queen = a.game.moves.moves[0];
  EXPECT_EQ(queen.nags, std::vector<int>{4});
  std::vector<std::string> firsts;
  for (const PgnNote& note : queen.notes)
    if (note.variation) {
      firsts.push_back(note.variation->moves.front().san);
      // Each variation opens with a move that carries its own evaluation as its first note, so a
      // reader can compare the lines.
      EXPECT_EQ(note.variation->moves.front().notes.front().comment.rfind("[%eval ", 0), 0u);
    }
  // Three lines are asked for and the played move is left out if it is among them, so at least two
  // remain. The check is fatal because front() below needs an element.
  ASSERT_GE(firsts.size(), 2u);
  EXPECT_EQ(firsts.front(), "Qd8#") << "the best line first";
  for (const std::string& san : firsts) EXPECT_NE(san, "Qd5");
  // A set drops repeats, so equal sizes mean that no two variations start with the same move.
  EXPECT_EQ(std::set<std::string>(firsts.begin(), firsts.end()).size(), firsts.size()) << "each line once";
}

TEST(Annotate, AMissedMateInOneIsABlunderAndTheMateIsShown) {
  // The rook on e1 has an open file to e8, and the pawns on f7, g7 and h7 leave the king no way
  // out; 1. h3 lets that mate go.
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
  // Counts cannot be negative, so a sum of zero means that both are zero.
  EXPECT_EQ(a.analysis.players[WHITE].blunders + a.analysis.players[WHITE].mistakes, 0);
}

TEST(Annotate, APositionWithOneReplyIsJudgedByThePositionAfterIt) {
  // Each of White's moves is forced; the search alone stops at once there, at depth 1, and
  // would have read 1... Rc3 as a few pawns, not the mate it leads to.
  const std::string fen = "[FEN \"8/8/8/8/8/1k6/2r5/K7 b - - 0 1\"]\n";
  // After 1... Rc3 the black king covers a2 and b2, leaving 2. Kb1 alone; after 2... Rc2 the white
  // king has only 3. Ka1, and the rook mates on c1.
  const Annotated a = annotate(fen + "1... Rc3 2. Kb1 Rc2 3. Ka1 Rc1# 0-1");
  const std::vector<PgnMove>& moves = a.game.moves.moves;
  ASSERT_EQ(moves.size(), 5u);
  // One text for each of the first four moves, the position after it being judged. The distance
  // counts the winner's moves, and the minus gives the mate to Black: after 1... Rc3 Black still
  // needs Rc2 and Rc1, so it reads #-2, and 2. Kb1 does not change that.
  const char* evals[] = {"[%eval #-2]", "[%eval #-2]", "[%eval #-1]", "[%eval #-1]"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(first_eval(moves[i]), evals[i]) << moves[i].san;
  for (const PgnMove& m : moves) EXPECT_TRUE(m.nags.empty()) << m.san;
  // The forced position's line starts with its one move, then the line after it.
  ASSERT_GE(a.analysis.positions[1].line.size(), 2u);
  // positions[i] is the position before moves[i], so positions[1] is the one where 2. Kb1 must be
  // played.
  EXPECT_EQ(a.analysis.positions[1].line[0], moves[1].move);
  // From its second move on, the forced position's line is borrowed from the next position's
  // search, so the two must agree where they overlap.
  EXPECT_EQ(a.analysis.positions[1].line[1], a.analysis.positions[2].line[0]);
  // A game that ends on a forced position has the position after its move searched for it.
  EXPECT_EQ(first_eval(annotate(fen + "1... Rc3 *").game.moves.moves[0]), "[%eval #-2]");
}

TEST(Annotate, ScoresAreWrittenAsPawnsForWhiteMatesAndProvenWins) {
  const struct {
    // Scores are in hundredths of a pawn, seen by the side to move; the text turns them to White's
    // side. So -123 with Black to move becomes 1.23.
    int score;
    // Also decides the sign of a mate: MATE_SCORE - 1 with Black to move is a mate by Black and
    // reads #-1. Plies become moves rounded up, so -MATE_SCORE + 3 with Black to move is three
    // plies away and reads #2.
    Color turn;
    const char* text;
  } cases[] = {
      {-5, WHITE, "-0.05"},
      {-123, BLACK, "1.23"},
      {0, BLACK, "0.00"},
      {-MATE_SCORE + 3, BLACK, "#2"},
      {MATE_SCORE - 1, BLACK, "#-1"},
      {MATE_RANGE, WHITE, "#68"},
      // The tables' wins, however near or far, read as one large figure, no evaluation above it.
      {TB_WIN_SCORE - 1, WHITE, "100.00"},
      {TB_RANGE, BLACK, "-100.00"},
      {-TB_WIN_SCORE + 40, BLACK, "100.00"},
      {TB_RANGE - 1, WHITE, "99.99"},
      {-12345, WHITE, "-99.99"},
      {9999, WHITE, "99.99"},
  };
  // An ordinary score is held within 99.99 either way, so -12345 reads -99.99 and cannot be
  // mistaken for the 100.00 kept for table wins.
  for (const auto& c : cases) EXPECT_EQ(eval_text(c.score, c.turn), c.text) << c.score << " " << int(c.turn);
}

// What a caller of the command would see: its exit status and the full text of both output
// streams.
struct CommandRun {
  int status;
  std::string out, err;
};

// Calls the command inside the test's own process with string streams in place of the standard
// ones. The words are those that follow "annotate" on a command line, and the input stands for
// standard input.
CommandRun run(const std::vector<std::string>& words, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = annotate_command(words, in, out, err);
  return {status, out.str(), err.str()};
}

std::string fixture(const char* name) {
  // Opened as binary so that line ends and bytes outside ASCII reach the reader unchanged on each
  // platform.
  std::ifstream in(std::string(KELVARIN_PGN_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Annotate, TheOutputIsTheSameWhateverTheJobs) {
  const std::string games = fixture("hand_written.pgn") + fixture("chess960.pgn");
  const CommandRun one = run({"--nodes", "2000", "--jobs", "1", "--quiet"}, games);
  // The lone "-" names standard input, so this run must read the same games as the one above,
  // which names no file at all.
  const CommandRun three = run({"--nodes", "2000", "--jobs", "3", "--quiet", "-"}, games);
  EXPECT_EQ(one.status, 0) << one.err;
  // With three jobs the games may be finished out of turn, yet they must be written in the order
  // of the input, and no result may depend on which job did the work.
  EXPECT_EQ(one.out, three.out);
  EXPECT_EQ(one.err, "");
  // The annotated games read back with every move and the players' comments.
  std::istringstream written(one.out);
  PgnReader reader(written);
  std::optional<PgnGame> opera = reader.next();
  ASSERT_TRUE(opera && !opera->error);
  // 33 plies are 17 moves by White and 16 by Black.
  EXPECT_EQ(opera->moves.moves.size(), 33u);
  // Two comments stand before the first move: the players' figures that annotate adds, then the
  // one the game came with, pushed to index 1 but kept.
  ASSERT_EQ(opera->moves.comments.size(), 2u);
  EXPECT_EQ(opera->moves.comments[1], "The Opera game.");
}

TEST(Annotate, BadInputIsToldAndTheRestAnnotated) {
  // The pawn on e7 makes 1... Ke7 illegal. The first game must be kept up to that point with the
  // bad move as a comment, and the sound game after it must still be annotated.
  const CommandRun bad = run({"--nodes", "500", "--jobs", "2"}, "1. e4 Ke7 *\n\n1. d4 d5 *\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("kelvarin annotate: game 1, line 1: move 1... Ke7 is no legal move here"), std::string::npos)
      << bad.err;
  EXPECT_NE(bad.out.find("{ Ke7 }"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("1. d4"), std::string::npos) << bad.out;

  // Status 1 means that some input could not be read or was faulty; status 2, in the lines below,
  // means that the command line itself was wrong and no work began.
  EXPECT_EQ(run({"--nodes", "500", "/nonexistent/games.pgn"}).status, 1);
  EXPECT_EQ(run({"--nodes", "0"}).status, 2);
  EXPECT_EQ(run({"--blunder", "2"}).status, 2);
  EXPECT_EQ(run({"--frobnicate"}).status, 2);
  EXPECT_EQ(run({"--jobs"}).err, "kelvarin annotate: option '--jobs' needs a value (try kelvarin annotate --help)\n");
  // No games at all is no failure: the status is 0 and nothing is written, not even an empty line.
  const CommandRun empty = run({"--quiet"}, "");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
  const CommandRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: kelvarin annotate", 0), 0u);
}

// A folder of its own for each test, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::error_code error;
    // The system-wide temporary folder is shared, so a private folder with a fresh name keeps
    // tests that run at the same time out of each other's files.
    path_ = platform::make_private_folder("kelvarin_annotate_", error).string();
    EXPECT_FALSE(error) << error.message();
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  // Division binds tighter than addition, so folder / "plain" + "'" joins the path first and then
  // adds the quote, as the messages tested below rely on.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  // The names of the files in it, sorted.
  std::vector<std::string> files() const {
    // Folders are listed as well as files, with paths relative to this folder and forward slashes
    // on each platform, so a whole tree compares with one fixed list.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_))
      names.push_back(std::filesystem::relative(entry.path(), path_).generic_string());
    // Directory iteration has no promised order; without the sort the comparisons would depend on
    // the file system.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

// Reads the file as bytes, so comparisons with the program's own output see the exact line ends.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the text is on file before
// the command under test opens it.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t count_of(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

TEST(Annotate, ATablebaseDrawThrownAwayIsABlunderWithTheTables) {
  // A build without the library cannot load tables, so the test is skipped there and does not
  // count as failed.
  if (!tablebases_supported()) GTEST_SKIP() << "built without the tablebase library";
  // Only 1... Ke5, the distant opposition, holds the draw; after 1... Kd6 the king reaches a key square.
  const std::string game = "[FEN \"8/8/4k3/8/8/4K3/4P3/8 b - - 0 1\"]\n\n1... Kd6 2. Kf4 *\n";
  // The search alone, at these nodes, does not see it (first: the tables, once loaded, are the process's).
  const CommandRun alone = run({"--nodes", "20000", "--quiet"}, game);
  // $4 is the written form of the blunder mark. Its absence here shows that the mark in the second
  // run comes from the tables, since the game and the node limit are the same.
  EXPECT_EQ(alone.out.find("$4"), std::string::npos) << alone.out;
  const CommandRun tables = run({"--nodes", "20000", "--quiet", "--syzygy", KELVARIN_SYZYGY_DATA}, game);
  EXPECT_EQ(tables.status, 0) << tables.err;
  EXPECT_NE(tables.out.find("1... Kd6 $4"), std::string::npos) << tables.out;
  // The better line must open with the drawing move at exactly 0.00, the tables' verdict, not with
  // a small search score.
  EXPECT_NE(tables.out.find("(1... Ke5 { [%eval 0.00] }"), std::string::npos) << tables.out;
}

// The numbers of the SVG's curve: one "x,y" pair a point.
std::vector<std::pair<double, double>> curve_points(const std::string& svg) {
  const std::string start = "class=\"evaluation\"";
  // The search for the points starts at the curve's class name, so points of other shapes drawn
  // before it are passed over. The mark points=" is 8 characters long, hence the + 8 below, and
  // the text runs to the next quote.
  const size_t at = svg.find("points=\"", svg.find(start));
  std::istringstream points(svg.substr(at + 8, svg.find('"', at + 8) - at - 8));
  // The pairs are split at white space. stod stops at the comma, so "12.5,40" gives 12.5 for x,
  // and the text after the comma gives 40 for y.
  std::vector<std::pair<double, double>> pairs;
  std::string pair;
  while (points >> pair) pairs.emplace_back(std::stod(pair), std::stod(pair.substr(pair.find(',') + 1)));
  return pairs;
}

// The tables loaded for one test: they are the process's, so they go again at its end.
struct LoadedTables {
  LoadedTables() { EXPECT_GT(load_tablebases(KELVARIN_SYZYGY_DATA).largest, 0); }
  // Run by the destructor, so the tables go even when a fatal check leaves the test early;
  // otherwise later tests would be judged with them.
  ~LoadedTables() { load_tablebases(""); }
};

TEST(Annotate, ATablebaseWinReadsAsAProvenWinAndItsLossIsABlunder) {
  if (!tablebases_supported()) GTEST_SKIP() << "built without the tablebase library";
  // The object needs a name: an unnamed one would be destroyed at the end of this line and unload
  // the tables before the game is analysed.
  const LoadedTables tables;
  // Won for White by the tables, far from any mate the search sees, until the queen is given away.
  const Annotated a = annotate("[FEN \"8/8/8/4k3/8/8/3QK3/8 w - - 0 1\"]\n1. Qd3 Ke6 2. Qd5+ Kxd5 1/2-1/2");
  const std::vector<PgnMove>& moves = a.game.moves.moves;
  EXPECT_EQ(first_eval(moves[0]), "[%eval 100.00]");
  EXPECT_EQ(first_eval(moves[1]), "[%eval 100.00]");
  // After 2. Qd5+ the unprotected queen can be taken, leaving bare kings, so the evaluation falls
  // from a proven win straight to a draw.
  EXPECT_EQ(first_eval(moves[2]), "[%eval 0.00]");
  EXPECT_EQ(first_eval(moves[3]), "[%eval 0.00]");
  EXPECT_EQ(moves[2].nags, std::vector<int>{4});
  const PgnLine* line = better_line(moves[2]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(first_eval(line->moves.front()), "[%eval 100.00]");
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(a.analysis.white_expected(i), 1.0) << i;
  // Expected scores run from 0 to 1 for White, indexed by position: 1.0 before each of the first
  // three moves, then half a point once the queen is offered.
  EXPECT_EQ(a.analysis.white_expected(3), 0.5);
  // Black's moves lost nothing that was not lost already; White's blunder lost the capped 10 pawns.
  EXPECT_NEAR(a.analysis.players[BLACK].accuracy(), 100.0, 0.01);
  // White made two moves, 1. Qd3 with no loss and 2. Qd5+ with the capped loss. The average is (0
  // + 1000) / 2 = 500 hundredths of a pawn.
  EXPECT_EQ(a.analysis.players[WHITE].average_centipawn_loss(), MAX_CENTIPAWN_LOSS / 2.0);
  const auto points = curve_points(game_graph(a.game, a.analysis));
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points[1].second, points[0].second);
  EXPECT_EQ(points[2].second, points[0].second);
  // In SVG y grows downwards, so a larger y is a worse position for White; the curve stays level
  // through the won positions and drops once.
  EXPECT_GT(points[3].second, points[0].second);
  EXPECT_EQ(points[4].second, points[3].second);

  // Where the search finds the mate it is written as one, tables or not, and a slower mate is no loss.
  const Annotated mate = annotate("[FEN \"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1\"]\n1. Qb2+ Kg8 2. Qb8# 1-0");
  // Mated at White's next move, whoever is to move.
  EXPECT_EQ(first_eval(mate.game.moves.moves[0]), "[%eval #1]");
  // Black's reply leaves the count as it was, since only White's moves are counted: 2. Qb8 is the
  // one move still needed.
  EXPECT_EQ(first_eval(mate.game.moves.moves[1]), "[%eval #1]");
  for (const PgnMove& m : mate.game.moves.moves) EXPECT_TRUE(m.nags.empty()) << m.san;
  EXPECT_NEAR(mate.analysis.players[WHITE].accuracy(), 100.0, 0.01);
}

// The players' figures in the comment that annotate writes before the first move.
struct CommentFigures {
  // In the order inaccuracies, mistakes, blunders, as the regular expression below captures them.
  int counts[3];
  // Whole numbers, because the comment in the game rounds them; the JSON gives the same figures
  // with a decimal.
  long centipawn_loss, accuracy;
};

// Gives one entry a player in the order of the text, White then Black within each game, so entry i
// belongs to game i / 2 and to Black when i is odd.
std::vector<CommentFigures> comment_figures(const std::string& pgn) {
  std::vector<CommentFigures> figures;
  const std::regex pattern(
      R"((White|Black): inaccuracies (\d+), mistakes (\d+), blunders (\d+), average centipawn loss (\d+), accuracy (\d+)%)");
  // The PGN writer may break a long comment across lines between any two words, so line ends
  // become spaces before the pattern, which has plain spaces, is tried.
  std::string flat = std::regex_replace(pgn, std::regex("\n"), " ");
  for (std::sregex_iterator it(flat.begin(), flat.end(), pattern), end; it != end; ++it)
    figures.push_back({{std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])}, std::stol((*it)[5]),
                       std::stol((*it)[6])});
  return figures;
}

TEST(Annotate, TheSummaryAndTheJsonGiveTheGamesFigures) {
  const TempFolder folder;
  const CommandRun r = run({"--nodes", "2000", "--jobs", "2", "--summary", folder / "summary.txt", "--json",
                            folder / "summary.json"},
                           fixture("hand_written.pgn"));
  ASSERT_EQ(r.status, 0) << r.err;
  // The exact list also shows that no temporary file was left behind under another name.
  EXPECT_EQ(folder.files(), (std::vector<std::string>{"summary.json", "summary.txt"})) << "no part file left";
  const std::string table = file_text(folder / "summary.txt");
  EXPECT_TRUE(r.err.ends_with(table)) << "standard error ends with the same table";
  EXPECT_EQ(table.rfind("Kelvarin", 0), 0u);
  EXPECT_NE(table.find(": 3 games."), std::string::npos) << table;

  const std::vector<CommentFigures> comments = comment_figures(r.out);
  // Three games with two players each. This is fatal, as the loop below indexes into the list.
  ASSERT_EQ(comments.size(), 6u) << r.out;
  const std::string json = file_text(folder / "summary.json");
  // The groups are the side, the name, the moves, the three counts, the average loss and the
  // accuracy, numbered 1 to 8. The raw string ends at )re" because the pattern itself contains a
  // bracket followed by a quote.
  const std::regex side(
      R"re("(white|black)": \{"name": "([^"]*)", "moves": (\d+), "inaccuracies": (\d+), "mistakes": (\d+), "blunders": (\d+), "average_centipawn_loss": ([0-9.]+), "accuracy": ([0-9.]+)\})re");
  size_t i = 0;
  for (std::sregex_iterator it(json.begin(), json.end(), side), end; it != end; ++it, ++i) {
    ASSERT_LT(i, comments.size());
    const CommentFigures& c = comments[i];
    EXPECT_EQ((*it)[1], i % 2 ? "black" : "white");
    EXPECT_EQ(std::stoi((*it)[4]), c.counts[0]) << (*it)[0];
    EXPECT_EQ(std::stoi((*it)[5]), c.counts[1]) << (*it)[0];
    EXPECT_EQ(std::stoi((*it)[6]), c.counts[2]) << (*it)[0];
    // The comment holds a rounded whole number, up to 0.5 away from the JSON's figure; the extra
    // 0.01 leaves room for the rounding of binary fractions.
    EXPECT_NEAR(std::stod((*it)[7]), double(c.centipawn_loss), 0.51) << (*it)[0];
    EXPECT_NEAR(std::stod((*it)[8]), double(c.accuracy), 0.51) << (*it)[0];
    // The table's row has the same counts.
    char row[48];
    // The widths repeat those of the table's columns, so the row is found only if the four figures
    // stand side by side with the right spacing.
    std::snprintf(row, sizeof row, "%4d %4d %4d %5ld", c.counts[0], c.counts[1], c.counts[2], c.centipawn_loss);
    EXPECT_NE(table.find(row), std::string::npos) << row << "\n" << table;
  }
  EXPECT_EQ(i, comments.size());
  // 12 plies are six moves a side. Game 3 has four plies, two a side, which makes the 8 moves
  // expected for player A below.
  EXPECT_NE(json.find(R"("number": 2, "event": "En passant and promotion", "site": "?", "date": "2027.01.04", "round": "2", "result": "*", "plies": 12, "complete": true)"),
            std::string::npos)
      << json;
  // A and B played games 2 and 3: their totals add up the two.
  EXPECT_NE(json.find(R"({"name": "A", "games": 2, "moves": 8,)"), std::string::npos) << json;
}

// Builds a finished game's record without any search, so the layout tests can choose each figure.
GameRecord record(size_t number, const char* white, const char* black, PlayerFigures w, PlayerFigures b) {
  GameRecord r;
  r.number = number;
  // Holds both characters that JSON must escape, the quote and the backslash.
  r.event = "Club \"A\" \\ B";
  r.site = r.date = r.round = "?";
  r.result = "1-0";
  r.names[WHITE] = white;
  r.names[BLACK] = black;
  r.plies = w.moves + b.moves;
  r.players[WHITE] = w;
  r.players[BLACK] = b;
  return r;
}

TEST(Annotate, TheSummaryTableAndJsonByTheLetter) {
  // The fields are the moves, the three counts, then the sums of loss and accuracy over those
  // moves. So good reads 200 / 10 = 20 and 950 / 10 = 95.0%, and bad reads 90 and 70.0%.
  const PlayerFigures good{10, 1, 0, 0, 200, 950}, bad{10, 2, 1, 1, 900, 700};
  std::vector<GameRecord> games = {record(1, "Anna", "Bj\xC3\xB6rn Bj\xC3\xB6rnsson-Bj\xC3\xB6rklund III", good, bad),
                                   record(2, "Engine", "Engine", bad, good)};
  // An incomplete game is still counted in full; its row just ends with "read in part", and the
  // JSON says false.
  games[1].complete = false;
  // The byte FF cannot occur in UTF-8 and must come out as the replacement character, EF BF BD.
  // One name on both sides is one player in the totals: 1 game, 20 moves, (200 + 900) / 20 = 55
  // and (950 + 700) / 20 = 82.5%.
  games[1].names[BLACK] = games[1].names[WHITE] = "Bad \xFF byte";
  // Names are padded or cut to 25 characters, not bytes: the long one keeps 22 and gets three
  // dots. Counting bytes would shift the columns after each accented letter.
  EXPECT_EQ(summary_table(games, "Kelvarin, 1000 nodes a position"),
            "Kelvarin, 1000 nodes a position: 2 games.\n"
            "\n"
            "Game Player                    Colour Result    ?!    ?   ??  ACPL  Accuracy\n"
            "   1 Anna                      White  1-0        1    0    0    20     95.0%\n"
            "     Bj\xC3\xB6rn Bj\xC3\xB6rnsson-Bj\xC3\xB6rkl... Black             2    1    1    90     70.0%\n"
            "   2 Bad \xEF\xBF\xBD byte                White  1-0        2    1    1    90     70.0%  read in part\n"
            "     Bad \xEF\xBF\xBD byte                Black             1    0    0    20     95.0%\n"
            "\n"
            "Player                    Games  Moves    ?!    ?   ??  ACPL  Accuracy\n"
            "Anna                          1     10    1    0    0    20     95.0%\n"
            "Bj\xC3\xB6rn Bj\xC3\xB6rnsson-Bj\xC3\xB6rkl...     1     10    2    1    1    90     70.0%\n"
            "Bad \xEF\xBF\xBD byte                    1     20    3    1    1    55     82.5%\n");
  EXPECT_EQ(summary_json({games[1]}, "K \"1\""),
            "{\n"
            "  \"analyst\": \"K \\\"1\\\"\",\n"
            "  \"games\": [\n"
            "    {\"number\": 2, \"event\": \"Club \\\"A\\\" \\\\ B\", \"site\": \"?\", \"date\": \"?\", \"round\": \"?\", "
            "\"result\": \"1-0\", \"plies\": 20, \"complete\": false,\n"
            "     \"white\": {\"name\": \"Bad \xEF\xBF\xBD byte\", \"moves\": 10, \"inaccuracies\": 2, \"mistakes\": 1, "
            "\"blunders\": 1, \"average_centipawn_loss\": 90.0, \"accuracy\": 70.0},\n"
            "     \"black\": {\"name\": \"Bad \xEF\xBF\xBD byte\", \"moves\": 10, \"inaccuracies\": 1, \"mistakes\": 0, "
            "\"blunders\": 0, \"average_centipawn_loss\": 20.0, \"accuracy\": 95.0}}\n"
            "  ],\n"
            "  \"players\": [\n"
            "    {\"name\": \"Bad \xEF\xBF\xBD byte\", \"games\": 1, \"moves\": 20, \"inaccuracies\": 3, \"mistakes\": 1, "
            "\"blunders\": 1, \"average_centipawn_loss\": 55.0, \"accuracy\": 82.5}\n"
            "  ]\n"
            "}\n");
  // Without games both lists are written as an empty pair of brackets on one line, which is still
  // valid JSON.
  EXPECT_EQ(summary_json({}, "K"), "{\n  \"analyst\": \"K\",\n  \"games\": [],\n  \"players\": []\n}\n");
#ifndef _WIN32
  // Without a temporary folder the rows wait in memory, to the same summary.
  const std::string table = summary_table(games, "K"), json = summary_json(games, "K");
  const char* saved = std::getenv("TMPDIR");
  // Copied at once, because the pointer from getenv may no longer hold once setenv changes the
  // variable.
  const std::string kept = saved ? saved : "";
  setenv("TMPDIR", "/nonexistent/kelvarin", 1);
  {
    Summary summary("K");
    // An empty folder name shows that the fallback to memory is really in use; without this check
    // the comparisons below could pass by the usual way.
    EXPECT_TRUE(summary.folder().empty());
  }
  EXPECT_EQ(summary_table(games, "K"), table);
  EXPECT_EQ(summary_json(games, "K"), json);
  // An unset variable is not the same as an empty one, so it is unset again and not given an empty
  // value; later tests need their temporary folder back.
  if (saved) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
#endif
}

TEST(Annotate, TheGraphHasAPointAPositionAndADotAMarkedMove) {
  // The name holds <, & and >, which must be escaped in the SVG title and replaced in a file name.
  const Annotated a = annotate(
      "[White \"Anna <A&B>\"]\n[Black \"Ben\"]\n[Result \"0-1\"]\n[FEN \"6k1/1b3ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1\"]\n"
      "1. Qd5 Bxd5 2. h3 Kf8 0-1");
  const std::string svg = game_graph(a.game, a.analysis);
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  EXPECT_NE(svg.find("<title>Anna &lt;A&amp;B&gt; \u2013 Ben, 0-1</title>"), std::string::npos) << svg;
  const auto points = curve_points(svg);
  ASSERT_EQ(points.size(), 5u);
  // Time runs left to right, so x must grow strictly from one position to the next.
  for (size_t i = 1; i < points.size(); ++i) EXPECT_GT(points[i].first, points[i - 1].first);
  // White's queen is lost after the first move: the curve falls below the middle line.
  EXPECT_LT(points[0].second, points[2].second);
  EXPECT_EQ(count_of(svg, "<circle class=\"blunder\""), 1u);
  // The same count for dots of any class as for blunders means that the blunder's dot is the only
  // one.
  EXPECT_EQ(count_of(svg, "<circle class="), 1u);
  EXPECT_NE(svg.find("<title>1. Qd5??: blunder"), std::string::npos);
  // The number is padded to four digits so that names sort in game order. A run of awkward
  // characters becomes one underscore and none is left at the end: "Anna <A&B>" gives Anna_A_B.
  EXPECT_EQ(graph_file_name(7, a.game), "0007-Anna_A_B-Ben.svg");
  // A game without player tags gets "unknown" for each name, and a number above 9999 is written in
  // full.
  PgnGame unnamed;
  EXPECT_EQ(graph_file_name(12345, unnamed), "12345-unknown-unknown.svg");
}

TEST(Annotate, GraphsAreWrittenForEachGameByNumberAndPlayers) {
  const TempFolder folder;
  const CommandRun r =
      run({"--nodes", "1000", "--jobs", "3", "--quiet", "--graph", folder / "graphs"}, fixture("hand_written.pgn"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(folder.files(), (std::vector<std::string>{"graphs", "graphs/0001-Paul_Morphy-Duke_Karl_Count_Isouard.svg",
                                                      "graphs/0002-A-B.svg", "graphs/0003-A-B.svg"}));
  // 33 plies and the starting position make 34 points.
  EXPECT_EQ(curve_points(file_text(folder / "graphs/0001-Paul_Morphy-Duke_Karl_Count_Isouard.svg")).size(), 34u);
  EXPECT_EQ(curve_points(file_text(folder / "graphs/0003-A-B.svg")).size(), 5u);
}

TEST(Annotate, ReportsThatCannotBeWrittenAreToldBeforeAnyGameIsSearched) {
  const TempFolder folder;
  // A plain file standing where a folder is needed makes creation fail for any user, even one whom
  // permissions would not stop.
  write_file(folder / "plain", "a file, not a folder\n");
  const std::string game = "1. e4 e5 *\n";
  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{"--graph", folder / "plain"}, "cannot make the folder '" + folder / "plain" + "': Not a directory"},
      {{"--graph", folder / "plain/graphs"}, "cannot make the folder '" + folder / "plain/graphs" + "': Not a directory"},
      {{"--summary", folder / "missing/summary.txt"}, "cannot write into '" + folder / "missing" + "'"},
      {{"--json", folder.path()}, "'" + folder.path() + "' is a folder"},
#ifdef __linux__
      // A folder that is there but takes no file, whoever runs the test.
      {{"--graph", "/proc/self"}, "cannot write into '/proc/self': "},
#endif
  };
  for (const Case& c : cases) {
    // The game output goes to a file in the same folder, so if the run got as far as opening it,
    // out.pgn would show in the final list.
    std::vector<std::string> words = {"--nodes", "500", "-o", folder / "out.pgn"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const CommandRun r = run(words, game);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find("kelvarin annotate: " + c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(folder.files(), std::vector<std::string>{"plain"}) << "nothing written";
}

TEST(Annotate, FilesThatHoldNoGameOrAreMissingAreTold) {
  const TempFolder folder;
  write_file(folder / "empty.pgn", "");
  // 22 is the full length of the literal: three odd bytes, a comment that is never closed, and a
  // tag cut off in the middle.
  write_file(folder / "garbage.pgn", std::string("\x01\x02\xFF{ never closed\n[Tag", 22));
  // Prose is read as movetext, so its first word stands where move 1 is expected and is named in
  // the message.
  write_file(folder / "text.pgn", "Dear club,\nthe games follow next week.\n");
  struct Case {
    std::string file;
    int status;
    std::string message;
  } cases[] = {
      {"empty.pgn", 0, "kelvarin annotate: '" + folder / "empty.pgn" + "' holds no game\n"},
      {"garbage.pgn", 1, "kelvarin annotate: " + folder / "garbage.pgn" + ": game 1, line 1: "},
      {"text.pgn", 1, "kelvarin annotate: " + folder / "text.pgn" + ": game 1, line 1: move 1. Dear is no move"},
      {"missing.pgn", 1, "kelvarin annotate: cannot read '" + folder / "missing.pgn" + "': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const CommandRun r = run({"--nodes", "500", "--quiet", folder / c.file});
    EXPECT_EQ(r.status, c.status) << c.file << ": " << r.err;
    // Only the start of the message is compared, since what follows the place of the fault differs
    // with the input.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.file << ": " << r.err;
    // What was read is written whole: each game read back.
    std::istringstream written(r.out);
    PgnReader reader(written);
    while (std::optional<PgnGame> game = reader.next()) EXPECT_FALSE(game->error) << c.file << ": " << r.out;
  }
}

TEST(Annotate, AGameOfAThousandMoves) {
  const long_game::Game walk = long_game::random_walk(2000);
  ASSERT_EQ(walk.moves.size(), 2000u);
  // A board carries its own stack of past states, so it is kept on the heap and not on the test's
  // stack.
  auto b = std::make_unique<Board>();
  set_fen(*b, START_FEN);
  std::string movetext;
  for (size_t i = 0; i < walk.moves.size(); ++i) {
    const Move m = move_from_text(*b, walk.moves[i]);
    // The move must be put into SAN before it is played, as the notation depends on the position
    // it is played from. A number goes before White's moves only: i = 0 gives "1. ", i = 1
    // nothing, i = 2 "2. ".
    movetext += (i % 2 ? "" : std::to_string(i / 2 + 1) + ". ") + move_to_san(*b, m) + " ";
    play(*b, m);
    // The past states pile up as moves are played; trimming once half the stack is used keeps a
    // game of 2000 plies from running past its end.
    if (b->st - b->states > STATE_STACK_SIZE / 2) trim_history(*b);
  }
  const TempFolder folder;
  // So few nodes keep 2001 searches short; the test is about the game's length, not the quality of
  // the marks.
  const CommandRun r = run({"--nodes", "200", "--jobs", "1", "--quiet", "--graph", folder.path(), "--json",
                            folder / "summary.json"},
                           "[White \"Long\"]\n[Black \"Game\"]\n\n" + movetext + "*\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream written(r.out);
  PgnReader reader(written);
  std::optional<PgnGame> game = reader.next();
  ASSERT_TRUE(game && !game->error);
  EXPECT_EQ(game->moves.moves.size(), 2000u);
  for (const PgnMove& m : game->moves.moves) {
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(m.notes.empty()) << m.san;
    ASSERT_EQ(m.notes.front().comment.rfind("[%eval ", 0), 0u) << m.san;
  }
  EXPECT_EQ(curve_points(file_text(folder / "0001-Long-Game.svg")).size(), 2001u);
  EXPECT_NE(file_text(folder / "summary.json").find("\"plies\": 2000"), std::string::npos);
}

#ifndef _WIN32
// The program annotating in a process of its own, its games from a file, its
// standard output a pipe the test reads, its standard error a file.
class AnnotateProcess {
 public:
  AnnotateProcess(const std::vector<std::string>& words, const std::string& errors) {
    std::vector<std::string> command = engine_command();
    command.push_back("annotate");
    command.insert(command.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of command, which must not change from here until the
    // exec; execvp also needs the null pointer that ends the list.
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      // Runs in the child alone: standard input is empty, as the games come from a file, and the
      // error file is emptied so that it holds just this run's messages.
      const int null = open("/dev/null", O_RDONLY), err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(null, 0);
      dup2(out[1], 1);
      dup2(err, 2);
      // If the child kept its copy of the reading end, the pipe would still have a reader after
      // the test closed its own, and the child's writes would not fail as the closed-output case
      // needs.
      close(out[0]);
      execvp(argv[0], argv.data());
      // Reached only if the program could not be started. _exit leaves out the test process's exit
      // handlers and buffered output, which the fork has copied; 127 is the shells' status for a
      // command not found.
      _exit(127);
    }
    // With this end still open in the test, reading would never come to the end of the output,
    // even after the child had gone.
    close(out[1]);
    out_ = out[0];
  }
  ~AnnotateProcess() {
    close_output();
    // pid_ is -1 once wait_exit has collected the child, so a number that the system may have
    // given to another process is not signalled.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would close the same descriptor and kill the same process a second time.
  AnnotateProcess(const AnnotateProcess&) = delete;
  AnnotateProcess& operator=(const AnnotateProcess&) = delete;

  // Reads the output until some more has come, or to its end, or until the time is up.
  void read_output(bool to_the_end, int timeout_ms) {
    const size_t before = output.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while ((to_the_end || output.size() == before) && out_ >= 0) {
      // The time left is worked out afresh on each pass, so a child that sends many small pieces
      // cannot stretch the wait beyond the deadline.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{out_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      // 0 is the end of the output, when the writing end is closed; a negative value is an error.
      // Either one stops the reading.
      if (n <= 0) return;
      output.append(chunk, size_t(n));
    }
  }
  void close_output() {
    if (out_ >= 0) close(out_);
    // Marks the pipe as closed, so the destructor's second call does nothing and read_output
    // returns at once.
    out_ = -1;
  }
  // Call it before wait_exit has succeeded: after that pid_ is -1, which kill takes to mean all
  // the processes it may signal.
  void interrupt() const { kill(pid_, SIGINT); }
  // The exit status, or -1 when the program did not exit by itself in time.
  int wait_exit(int timeout_ms) {
    // Looks every 10 ms without blocking, so a child that hangs costs the test its time limit and
    // no more; the destructor then kills it.
    for (int waited = 0; waited < timeout_ms; waited += 10) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // A child ended by a signal also gives -1, so a run that died of the interrupt is told
        // apart from one that handled it and exited with 130.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

  std::string output;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// The games of a PGN text, each read to its end.
size_t whole_games(const std::string& pgn) {
  std::istringstream in(pgn);
  PgnReader reader(in);
  size_t games = 0;
  // The reader reports a game cut off in the middle through its error, so a clean count also shows
  // that the text ends at the end of a game.
  while (std::optional<PgnGame> game = reader.next()) {
    EXPECT_FALSE(game->error) << "game " << games + 1 << " is cut short";
    ++games;
  }
  return games;
}

// Many games, the short ones first: the first is done in moments, the last long after.
std::string many_games() {
  std::string games = fixture("hand_written.pgn");
  // The repeats make the run long enough to be stopped in the middle; the blank line keeps each
  // copy's first tag apart from the game before it.
  for (int i = 0; i < 8; ++i) games.append("\n").append(fixture("xboard_match.pgn"));
  return games;
}

// A run stopped by Ctrl-C or by a reader that went away: the games written before are whole,
// the reports hold exactly them, nothing is left half written, and the exit status says why.
TEST(Annotate, AnInterruptOrAClosedOutputMidRunLeavesWholeGamesAndReports) {
  if (engine_runs_through_another_program()) GTEST_SKIP() << "the signals would go to the program it runs through";
  const TempFolder folder;
  write_file(folder / "games.pgn", many_games());
  const size_t total = whole_games(many_games());
  const struct {
    // True sends SIGINT; false closes the reading end of the pipe, as when the program it feeds
    // has quit.
    bool interrupt;
    // 130 is 128 plus the number of SIGINT, the shells' custom for a program ended by Ctrl-C; a
    // failed write is an ordinary error, 1.
    int status;
    std::string message;
  } cases[] = {
      {true, 130, "kelvarin annotate: interrupted; the "},
      {false, 1, "kelvarin annotate: the output could not be written after "},
  };
  for (const auto& c : cases) {
    // Each case has a folder of its own, so the graphs counted at the end are from this run alone.
    const std::string reports = folder / (c.interrupt ? "interrupted" : "closed");
    std::filesystem::create_directory(reports);
    AnnotateProcess child({"--nodes", "50000", "--jobs", "2", "--summary", reports + "/summary.txt", "--json",
                         reports + "/summary.json", "--graph", reports, folder / "games.pgn"},
                          folder / "errors.txt");
    // Waits for the first output, which proves that at least one game is written before the run is
    // stopped; the limit is five minutes for slow machines.
    child.read_output(false, 300000);
    ASSERT_FALSE(child.output.empty()) << "no game written: " << file_text(folder / "errors.txt");
    if (c.interrupt) {
      child.interrupt();
      // The pipe must be emptied to its end: the child may still be writing, and a full pipe would
      // hold it up and keep it from exiting.
      child.read_output(true, 300000);
    } else {
      child.close_output();
    }
    EXPECT_EQ(child.wait_exit(300000), c.status);
    const std::string errors = file_text(folder / "errors.txt");
    const size_t at = errors.find(c.message);
    ASSERT_NE(at, std::string::npos) << errors;
    // The number comes right after the fixed part of the message, and stoul stops at the first
    // character that is no digit. The reports are then held against this count.
    const size_t written = std::stoul(errors.substr(at + c.message.size()));
    EXPECT_GE(written, 1u);
    EXPECT_LT(written, total) << "the run was to be stopped long before its end";
    if (c.interrupt) {
      // Checked for the interrupt alone: once the pipe is closed, the test has seen just a part of
      // what the child wrote.
      EXPECT_EQ(whole_games(child.output), written) << child.output;
    }
    const std::string table = file_text(reports + "/summary.txt");
    EXPECT_NE(table.find(": " + std::to_string(written) + (written == 1 ? " game." : " games.")), std::string::npos)
        << table;
    const std::string json = file_text(reports + "/summary.json");
    // The key stands once in each game's record, so counting it counts the games.
    EXPECT_EQ(count_of(json, "\"complete\": "), written) << json;
    EXPECT_TRUE(json.ends_with("}\n")) << json;
    size_t graphs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(reports)) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".part"), std::string::npos) << name << " left half written";
      // The comparison adds 1 for a graph and 0 for the two summary files in the same folder.
      graphs += name.ends_with(".svg");
    }
    EXPECT_EQ(graphs, written);
  }
}
#else
// The same name is kept on Windows, so the test shows there as skipped and does not silently
// vanish from the list.
TEST(Annotate, AnInterruptOrAClosedOutputMidRunLeavesWholeGamesAndReports) {
  GTEST_SKIP() << "drives the program through POSIX signals and pipes: run by the Linux tests";
}
#endif

}  // namespace
