// PGN: what real files hold read into the game model, the export format
// written, reading back what was written, and bad input told and skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_checks.h"
#include "front/long_game.h"
#include "front/pgn_reader.h"
#include "front/pgn_writer.h"
#include "movegen/san.h"

namespace {

namespace fs = std::filesystem;

// next() gives an empty optional once the input holds no more games. A game with an error is still
// returned, so callers must look at its error field.
std::vector<PgnGame> read_all(std::istream& in) {
  PgnReader reader(in);
  std::vector<PgnGame> games;
  while (std::optional<PgnGame> game = reader.next()) games.push_back(std::move(*game));
  return games;
}

std::vector<PgnGame> read_text(const std::string& text) {
  std::istringstream in(text);
  return read_all(in);
}

// Only the line's own moves are listed; its variations sit in the notes of the moves and need a
// call of their own.
std::vector<std::string> sans(const PgnLine& line) {
  std::vector<std::string> result;
  for (const PgnMove& m : line.moves) result.push_back(m.san);
  return result;
}

// A directory is listed in no particular order, so the paths are sorted to make each run go
// through them alike. Subfolders are not searched.
std::vector<fs::path> fixtures() {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(KELVARIN_PGN_DATA))
    if (entry.path().extension() == ".pgn") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Pgn, ReadsWhatRealFilesHold) {
  // A byte order mark, CR/LF line ends, an escape line, a `;` comment that
  // holds a brace, suffixes and NAGs, variations inside variations.
  const std::string text =
      "\xEF\xBB\xBF[Event \"E\"]\r\n[White \"W \\\"the\\\" one\"]\r\n%an escape line\r\n\r\n"
      "{Start\r\n here} 1. e4 e5!? 2. Nf3 $1 {good} ; to the } end\r\n"
      "(2. f4 exf4 (2... d5) 3. Nf3) 2... Nc6 3. Bb5 a6 $2 1/2-1/2\r\n";
  const std::vector<PgnGame> games = read_text(text);
  ASSERT_EQ(games.size(), 1u);
  const PgnGame& g = games[0];
  EXPECT_FALSE(g.error) << error_message(g);
  EXPECT_EQ(g.tags, (std::vector<PgnTag>{{"Event", "E"}, {"White", "W \"the\" one"}}));
  // A comment before the first move belongs to the line and not to a move. The line end inside it
  // and the space after that become one space.
  EXPECT_EQ(g.moves.comments, std::vector<std::string>{"Start here"});
  EXPECT_EQ(sans(g.moves), (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}));
  // The suffix "!?" is stored as its numeric glyph, 5, just as if "$5" had been written, and is
  // left out of the move's text.
  EXPECT_EQ(g.moves.moves[1].nags, std::vector<int>{5});
  EXPECT_EQ(g.moves.moves[5].nags, std::vector<int>{2});
  const PgnMove& nf3 = g.moves.moves[2];
  EXPECT_EQ(nf3.nags, std::vector<int>{1});
  // Comments and variations share one list in the order they were written. The brace inside the
  // ";" comment ends nothing, as that comment runs to the end of its line.
  ASSERT_EQ(nf3.notes.size(), 3u);
  EXPECT_EQ(nf3.notes[0].comment, "good");
  EXPECT_EQ(nf3.notes[1].comment, "to the } end");
  ASSERT_TRUE(nf3.notes[2].variation);
  const PgnLine& f4 = *nf3.notes[2].variation;
  EXPECT_EQ(sans(f4), (std::vector<std::string>{"f4", "exf4", "Nf3"}));
  // A variation hangs on the move it would replace: 2... d5 is another answer to 2. f4, so it is
  // found on exf4, the second move of that line.
  ASSERT_EQ(f4.moves[1].notes.size(), 1u);
  EXPECT_EQ(sans(*f4.moves[1].notes[0].variation), std::vector<std::string>{"d5"});
  EXPECT_EQ(g.result, "1/2-1/2");
}

// A game ends at its result, or where a tag follows its moves. That makes five here, the last two
// without tags and on the same line.
TEST(Pgn, SeveralGamesWithOrWithoutTagsAndResults) {
  const std::vector<PgnGame> games = read_text(
      "[Event \"1\"]\n1. e4 *\n[Event \"2\"]\n[Result \"0-1\"]\n1. d4 d5\n\n[Event \"3\"]\n\n1. c4 1-0\n"
      "1. Nf3 1/2-1/2 1. g3 0-1");
  ASSERT_EQ(games.size(), 5u);
  const std::vector<std::string> results = {"*", "0-1", "1-0", "1/2-1/2", "0-1"};
  for (size_t i = 0; i < games.size(); ++i) {
    EXPECT_EQ(games[i].number, int(i) + 1);
    EXPECT_EQ(games[i].result, results[i]) << "game " << i + 1;
    EXPECT_FALSE(games[i].error) << error_message(games[i]);
  }
  // The second game has no result of its own: its Result tag stands for it.
  EXPECT_EQ(sans(games[1].moves), (std::vector<std::string>{"d4", "d5"}));
  // Input without tags or moves gives no game at all, not an empty one.
  EXPECT_TRUE(read_text("").empty());
  EXPECT_TRUE(read_text("\xEF\xBB\xBF \r\n\n% only an escape\n").empty());
}

// The FEN tag sets the position, the side to move and the move number, and the Variant tag decides
// by which rules castling is read.
TEST(Pgn, StartsFromTheFenTagInChessOrChess960) {
  const std::vector<PgnGame> games = read_text(
      "[SetUp \"1\"]\n[FEN \"5k2/8/8/8/8/8/8/4K2R w K - 0 30\"]\n30. 0-0+ Ke7 *\n"
      "[Variant \"Chess960\"]\n[FEN \"4k3/8/8/8/8/8/8/5K1R w H - 0 1\"]\n1. O-O Ke7 2. Kh1 *\n"
      "[FEN \"4k3/8/8/8/8/8/8/5K1R w H - 0 1\"]\n1. O-O *\n"
      "[FEN \"4k3/8/8/8/8/8/8/4K2R b K - 3 12\"]\n12... Kd7 13. O-O *\n");
  ASSERT_EQ(games.size(), 4u);
  // Castling typed with zeros is stored with the letter O, so it compares equal to the standard
  // form.
  EXPECT_EQ(sans(games[0].moves), (std::vector<std::string>{"O-O+", "Ke7"}));
  EXPECT_EQ(games[0].start_fen, "5k2/8/8/8/8/8/8/4K2R w K - 0 30");
  EXPECT_TRUE(games[1].chess960);
  EXPECT_EQ(sans(games[1].moves), (std::vector<std::string>{"O-O", "Ke7", "Kh1"}));
  // From f1 the king goes only one square, to g1, which a plain king move could do too. The kind
  // shows that it was read as castling, and 2. Kh1 is possible only because the rook has left h1.
  EXPECT_EQ(move_kind(games[1].moves.moves[0].move), CASTLING);
  // Without the Variant tag the king off e1 has no castling right.
  ASSERT_TRUE(games[2].error);
  // The error's own text has no game or line in it; error_message() puts those in front.
  EXPECT_EQ(games[2].error->text, "move 1. O-O is no legal move here");
  EXPECT_FALSE(games[3].error) << error_message(games[3]);
  // Black moves first, so the text has to open with "12..." using the number from the FEN.
  EXPECT_NE(pgn_text(games[3]).find("\n12... Kd7 13. O-O *\n"), std::string::npos) << pgn_text(games[3]);
}

// One bad game and what must come of it. The message is the whole of error_message(), and unread
// is the text from the faulty word up to the result, or empty if nothing was left over.
struct Malformed {
  const char* text;
  size_t moves_read;  // on the main line
  const char* message;
  const char* unread;
  const char* result;
};

constexpr Malformed MALFORMED[] = {
    {"[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n\n1. e4 e5 2. Ke3 Nc6 {c} 1-0", 2,
     "game 1 (Event \"E\", White \"W\", Black \"B\"), line 5: move 2. Ke3 is no legal move here", "2. Ke3 Nc6 {c}", "1-0"},
    {"1. e4 xyz 2. d4 *", 1, "game 1, line 1: move 1... xyz is no move in algebraic notation", "xyz 2. d4", "*"},
    {"[FEN \"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1\"]\n1. Nd2 *", 0,
     "game 1, line 2: move 1. Nd2 fits more than one legal move", "1. Nd2", "*"},
    {"[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n1. e4 *", 0,
     "game 1, line 2: the FEN tag's position cannot be played: each side needs exactly one king", "1. e4", "*"},
    {"[Variant \"Atomic\"]\n[Result \"1-0\"]\n1. e4 1-0", 0, "game 1, line 3: the variant \"Atomic\" is not chess", "1. e4",
     "1-0"},
    {"1. e4 (1. d4 d5 *", 1, "game 1, line 1: a variation is not closed before the result", "", "*"},
    {"1. e4 (1. d4 d5\n", 1, "game 1, line 4: a variation is not closed at the end of the game", "", "*"},
    {"1. e4 ) e5 1-0", 1, "game 1, line 1: a ')' that closes no variation", ") e5", "1-0"},
    {"$1 1. e4 *", 0, "game 1, line 1: an annotation before any move", "$1 1. e4", "*"},
    {"1. e4 !!! e5 *", 1, "game 1, line 1: the annotation '!!!' cannot be read", "!!! e5", "*"},
    {"1. e4 \"x\" e5 *", 1, "game 1, line 1: '\"x\"' cannot be read as movetext", "\"x\" e5", "*"},
    {"1. e4 (1. d4 (1. c4) Kd7) e5 *", 1, "game 1, line 1: move 1... Kd7 is no legal move here", "Kd7) e5", "*"},
    {"\x01garbage @ \xff", 0, "game 1, line 1: move 1. garbage is no move in algebraic notation", "garbage @ \xff", "*"},
    {"[Event \"E\"\n1. e4 *", 1, "game 1, line 1: a tag pair that cannot be read", "", "*"},
};

TEST(Pgn, MalformedGamesAreToldAndTheNextOneRead) {
  for (const Malformed& c : MALFORMED) {
    // A good game follows each bad one, to show that the reader finds its place again at the next
    // tag.
    const std::vector<PgnGame> games = read_text(std::string(c.text) + "\n\n[Event \"next\"]\n1. e4 e5 *\n");
    // An assertion that ends the test, because both games are indexed below.
    ASSERT_EQ(games.size(), 2u) << c.text;
    const PgnGame& bad = games[0];
    EXPECT_EQ(bad.moves.moves.size(), c.moves_read) << c.text;
    EXPECT_EQ(error_message(bad), c.message) << c.text;
    EXPECT_EQ(bad.unread, c.unread) << c.text;
    EXPECT_EQ(bad.result, c.result) << c.text;
    EXPECT_FALSE(games[1].error) << c.text << ": " << error_message(games[1]);
    EXPECT_EQ(games[1].number, 2);
    EXPECT_EQ(sans(games[1].moves), (std::vector<std::string>{"e4", "e5"})) << c.text;
    // What was read is written, what was not follows as comments, and that reads again.
    const std::string written = pgn_text(bad);
    // Skipped where nothing was left unread, as there is then no text to look for.
    if (*c.unread) {
      EXPECT_NE(written.find(std::string(c.unread).substr(0, 3)), std::string::npos) << written;
    }
    const std::vector<PgnGame> again = read_text(written);
    // Exactly one game: the unread text, now in comments, must not be taken for moves or for the
    // start of another game.
    ASSERT_EQ(again.size(), 1u) << written;
    // Only a tag that stops the reading stops it again.
    if (again[0].error) {
      // Only the text is compared. The written form has other line breaks and added tags, so the
      // line number in the full message may differ.
      EXPECT_EQ(again[0].error->text, bad.error->text) << written;
    }
    EXPECT_EQ(sans(again[0].moves), sans(bad.moves)) << written;
  }
  // A comment never closed takes the rest of the input with it.
  const std::vector<PgnGame> open = read_text("1. e4 {open\n[Event \"next\"]\n1. e4 *\n");
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(error_message(open[0]), "game 1, line 4: the comment from line 1 is not closed");
  EXPECT_EQ(open[0].moves.moves[0].notes[0].comment, "open [Event \"next\"] 1. e4 *");
}

// The seven standard tags come first in their fixed order, with question marks for those not given
// and the result taken from the moves; ECO follows. Black's move gets its number again after a
// comment, hence "2... Nc6", but not after a glyph, as in "3. Bc4 $1 Bc5".
TEST(Pgn, ExportFormat) {
  const std::vector<PgnGame> games = read_text(
      "[White \"Anna\"]\n[Black \"Ben\"]\n[ECO \"C20\"]\n[Event \"Club\"]\n"
      "1.e4 e5 2.Nf3 {The knight, as always, comes out before the bishop does, and the game goes on from there.} "
      "Nc6 (2...d6 3.d4) 3.Bc4 $1 Bc5 1-0");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(pgn_text(games[0]),
            "[Event \"Club\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"Anna\"]\n[Black \"Ben\"]\n"
            "[Result \"1-0\"]\n[ECO \"C20\"]\n\n"
            "1. e4 e5 2. Nf3 { The knight, as always, comes out before the bishop does, and\n"
            "the game goes on from there. } 2... Nc6 (2... d6 3. d4) 3. Bc4 $1 Bc5 1-0\n\n");
}

// Every game written, read back, is the game read; writing it again gives the same text.
TEST(Pgn, FixturesReadBackAsWritten) {
  for (const fs::path& file : fixtures()) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<PgnGame> games = read_all(in);
    // An empty list would equal another empty list further down and the file would pass without
    // being tested.
    ASSERT_FALSE(games.empty()) << file;
    std::string written;
    for (const PgnGame& g : games) {
      // Each fixture must read without error and have moves, so that the comparison below is
      // between real contents.
      EXPECT_FALSE(g.error) << file << ": " << error_message(g);
      EXPECT_FALSE(g.moves.moves.empty()) << file << ": " << game_label(g);
      written += pgn_text(g);
    }
    // Text is broken only at spaces, so a line over the limit is accepted if it is one long word.
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(line.size() <= PGN_LINE_LENGTH || line.find(' ') == std::string::npos) << line;
    const std::vector<PgnGame> again = read_text(written);
    EXPECT_EQ(again, games) << file;
    std::string rewritten;
    for (const PgnGame& g : again) rewritten += pgn_text(g);
    // Equal games could still be written differently, so the text is compared as well.
    EXPECT_EQ(rewritten, written) << file;
  }
}

TEST(Pgn, AGameOfThousandsOfPliesAndAVariationAtItsEnd) {
  const long_game::Game walk = long_game::random_walk(2400);
  auto b = board_checks::board_from(START_FEN);
  std::string text;
  std::string last_san;
  // The walk gives coordinate text, so it is replayed on a second board to get the notation. That
  // depends on the position before the move, which is why move_to_san() comes before play().
  for (size_t i = 0; i < walk.moves.size(); ++i) {
    const Move m = board_checks::legal_move(*b, walk.moves[i]);
    if (i % 2 == 0) text += std::to_string(b->move_number) + ". ";
    last_san = move_to_san(*b, m);
    text += last_san + ' ';
    // The stack of states is finite and the game is long, so the history is trimmed once half of
    // it is used, before the next move is played.
    if (b->st - b->states > STATE_STACK_SIZE / 2) trim_history(*b);
    play(*b, m);
  }
  // The variation repeats the last move, which is sure to be legal in its place. If the count of
  // plies is even, Black moved last and the board's number has already gone up, so one is taken
  // off: after 2400 plies it stands at 1201 and "1200... " is written. If White moved last, no
  // number is written.
  text += "(" + std::string(walk.moves.size() % 2 ? "" : std::to_string(b->move_number - 1) + "... ") + last_san + ") *";
  const std::vector<PgnGame> games = read_text(text);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_FALSE(games[0].error) << error_message(games[0]);
  // Compared with the walk's own length, since random_walk() may stop before the plies asked for.
  EXPECT_EQ(games[0].moves.moves.size(), walk.moves.size());
  ASSERT_EQ(games[0].moves.moves.back().notes.size(), 1u);
}

TEST(Pgn, PgnExtractReadsWhatIsWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "runs Debian's pgn-extract through a POSIX shell, which a Windows program cannot";
#endif
  std::string program;
  // If both paths exist the second is used, as the loop does not stop at the first.
  for (const char* candidate : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"})
    if (fs::exists(candidate)) program = candidate;
  if (program.empty()) GTEST_SKIP() << "Debian's pgn-extract is not installed";
  std::string written;
  for (const fs::path& file : fixtures()) {
    std::ifstream in(file, std::ios::binary);
    for (const PgnGame& g : read_all(in)) written += pgn_text(g);
  }
  // The malformed games are included on purpose: what the writer makes of them must be readable
  // PGN too.
  for (const Malformed& c : MALFORMED)
    for (const PgnGame& g : read_text(c.text)) written += pgn_text(g);
  // The process id keeps test runs going on at the same time from writing to one file.
  const fs::path path = fs::temp_directory_path() / ("kelvarin_pgn_" + std::to_string(getpid()) + ".pgn");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the program opens the file.
  std::ofstream(path, std::ios::binary) << written;
  // Error output is joined to the pipe so that complaints land in the report, and the quotes keep
  // a path with spaces in one piece.
  FILE* pipe = popen((program + " -s -r '" + path.string() + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string report;
  char buffer[4096];
  // Read to the end before pclose(), so the program is never cut off while still writing.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) report.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  fs::remove(path);
  EXPECT_EQ(report, "");
}

}  // namespace
