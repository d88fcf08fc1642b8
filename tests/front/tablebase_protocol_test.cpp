// The tables over the protocol: loaded by SyzygyPath, reported by tbhits, and
// absent from the output when no path is set.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "front/engine_process.h"
#include "front/reply_lines.h"
#include "search/tablebase_fixture.h"

namespace {

// The root's moves that keep its best result, as the tables in this process see them.
std::vector<std::string> best_moves(const std::string& fen) {
  Board b;
  set_fen(b, fen);
  const std::optional<RootTable> root = probe_root(b);
  std::vector<std::string> moves;
  if (!root) return moves;
  int best = -1;
  for (const TableMove& tm : root->moves) best = std::max(best, table_rank(tm.result, true));
  for (const TableMove& tm : root->moves)
    if (table_rank(tm.result, true) == best) moves.push_back(move_to_text(b, tm.move));
  return moves;
}

// Black can take the rook, which draws, or lose: a move the search alone might miss.
constexpr const char* ROOK_TAKEN = "8/8/8/8/3k4/2R1P3/8/K7 b - - 0 1";

class TablebaseProtocol : public TablebaseTest {
 protected:
  void SetUp() override {
    if (!engine_has_tablebases()) GTEST_SKIP() << "the engine driven is built without the tablebase library";
    TablebaseTest::SetUp();
  }

  EngineProcess engine;

  // The info lines and the bestmove line of a search of the position.
  std::vector<std::string> go(const std::string& fen, const std::string& limits) {
    engine.send("position fen " + fen + "\ngo " + limits);
    return engine.read_until("bestmove");
  }
};

TEST_F(TablebaseProtocol, TheSearchReportsTbhitsAndKeepsTheBestResult) {
  engine.send(std::string("setoption name SyzygyPath value ") + KELVARIN_SYZYGY_DATA + "\nisready");
  const auto loaded = engine.read_until("readyok");
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0], "info string Syzygy: 35 win/draw/loss and 35 distance-to-zero tables, up to 4 pieces");

  const auto lines = go(ROOK_TAKEN, "depth 8");
  ASSERT_GE(lines.size(), 2u);
  const std::string& last_info = lines[lines.size() - 2];
  EXPECT_GT(field(last_info, "tbhits"), 0) << last_info;
  const std::vector<std::string> best = best_moves(ROOK_TAKEN);
  EXPECT_EQ(best, std::vector<std::string>{"d4c3"});
  EXPECT_EQ(lines.back().substr(0, 13), "bestmove d4c3");
}

// The moves after "pv" in an info line.
std::vector<std::string> pv_of(const std::string& line) {
  std::istringstream words(line.substr(line.find(" pv ") + 4));
  std::vector<std::string> moves;
  for (std::string w; words >> w;) moves.push_back(w);
  return moves;
}

// KRvK with three lines: the quickest win first, each line its own score (the
// independent prober's distances to mate are 21, 27 and 29 plies) and a line
// of legal moves to mate, not one move or two.
TEST_F(TablebaseProtocol, MultiPvShowsTheQuickestWinsFirstWithFullLines) {
  const std::string fen = "8/8/8/8/8/3k4/8/R3K3 w - - 0 1";
  engine.send(std::string("setoption name SyzygyPath value ") + KELVARIN_SYZYGY_DATA +
              "\nsetoption name MultiPV value 3\nisready");
  engine.read_until("readyok");
  const auto lines = go(fen, "depth 10");
  const int scores[] = {15842, 15836, 15834};
  for (int k = 0; k < 3; ++k) {
    // The line's last report of the last iteration.
    const auto it = std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& l) {
      return field(l, "depth") == 10 && field(l, "multipv") == k + 1 && l.find(" pv ") != std::string::npos;
    });
    ASSERT_NE(it, lines.rend()) << "line " << k + 1;
    const std::string& line = *it;
    SCOPED_TRACE(line);
    EXPECT_EQ(field(line, "cp"), scores[k]);
    Board b;
    set_fen(b, fen);
    const std::vector<std::string> pv = pv_of(line);
    EXPECT_GT(pv.size(), 20u);
    for (const std::string& text : pv) {
      Move list[MAX_MOVES];
      Move* const end = gen_moves(b, list);
      const Move* m = std::find_if(list, end, [&](Move mv) { return move_to_text(b, mv) == text; });
      ASSERT_NE(m, end) << text;
      play(b, *m);
    }
    Move list[MAX_MOVES];
    EXPECT_TRUE(b.st->checkers && gen_moves(b, list) == list);  // mate
  }
  EXPECT_EQ(lines.back().substr(0, 13), "bestmove a1a4");
}

// A distance-to-zero file without its win/draw/loss file is not counted: nothing can read it.
TEST_F(TablebaseProtocol, TheLoadLineCountsTheTablesThatCanBeProbed) {
  TableFolders folders;
  folders.add("tables", {"KRvK", "KQvKR"});
  folders.add("tables", {"KQvK"}, {DTZ_SUFFIX});
  engine.send("setoption name SyzygyPath value " + folders.path("tables") + "\nisready");
  const auto loaded = engine.read_until("readyok");
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0], "info string Syzygy: 2 win/draw/loss and 2 distance-to-zero tables, up to 4 pieces");
}

TEST_F(TablebaseProtocol, NoPathOrAnEmptyOneLeavesTheOutputAsWithoutTables) {
  for (const std::string& line : go(ROOK_TAKEN, "depth 6"))
    EXPECT_EQ(line.find("tbhits"), std::string::npos) << line;
  engine.send(std::string("setoption name SyzygyPath value ") + KELVARIN_SYZYGY_DATA);
  engine.send("setoption name SyzygyPath value <empty>");
  EXPECT_EQ(engine.read_until("info string Syzygy tables").back(), "info string Syzygy tables unloaded");
  for (const std::string& line : go(ROOK_TAKEN, "depth 6"))
    EXPECT_EQ(line.find("tbhits"), std::string::npos) << line;
}

// Entries named like tables that are no files: the library must never open
// them (a named pipe would block the load, and "quit" after it, for ever).
// Each is named with what it is; the real table among them loads, and only
// it is handed to the library, through a folder of links that the program
// removes as it ends.
TEST(TableFiles, EntriesThatAreNoFilesAreNamedAndNeverOpened) {
  if (!engine_has_tablebases()) GTEST_SKIP() << "built without the tablebase library";
  if (engine_is_windows())
    GTEST_SKIP() << "the Windows engine under wine sees a Linux named pipe, a device and a link to nothing alike, "
                    "as no file, and keeps its links in wine's temporary folder: "
                    "TableFiles.ADamagedTableAndAFolderAreLeftOutAndTheRestLoads is its test";
  TableFolders folders;
  folders.add("odd", {});
  folders.add("links", {});
  const std::filesystem::path odd = folders.path("odd");
  ASSERT_EQ(mkfifo((odd / "KQvK.rtbw").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", odd / "KRvK.rtbw");
  std::filesystem::create_symlink(odd / "no such file", odd / "KBvK.rtbw");
  std::filesystem::create_directory(odd / "KNvK.rtbz");
  std::filesystem::create_symlink(std::filesystem::path(KELVARIN_SYZYGY_DATA) / "KPvK.rtbw", odd / "KPvK.rtbw");
  // The links folder is made where the program's temporary folder is.
  setenv("TMPDIR", folders.path("links").c_str(), 1);
  EngineProcess engine;
  unsetenv("TMPDIR");
  engine.send("setoption name SyzygyPath value " + odd.string() + "\nisready");
  const std::vector<std::string> lines = engine.read_until("readyok", 10000);
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(lines.back(), "readyok");
  const std::string left_out = "info string SyzygyPath: '" + odd.string() + "/";
  for (const std::string& wanted : {left_out + "KBvK.rtbw' left out: it is a link to nothing",
                                    left_out + "KNvK.rtbz' left out: it is a folder, not a file",
                                    left_out + "KQvK.rtbw' left out: it is a named pipe, not a file",
                                    left_out + "KRvK.rtbw' left out: it is a device, not a file"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end()) << wanted;
  EXPECT_TRUE(has_line_starting(lines, "info string Syzygy: 1 win/draw/loss ")) << lines[lines.size() - 2];

  std::vector<std::string> linked;
  for (const auto& folder : std::filesystem::directory_iterator(folders.path("links")))
    for (const auto& link : std::filesystem::directory_iterator(folder))
      linked.push_back(link.path().filename().string());
  EXPECT_EQ(linked, std::vector<std::string>{"KPvK.rtbw"});

  // The table is probed: White to move wins with the pawn.
  engine.send("position fen 8/8/8/8/8/4k3/4P3/4K3 b - - 0 1\ngo depth 2");
  const std::vector<std::string> search = engine.read_until("bestmove", 10000);
  ASSERT_GE(search.size(), 2u);
  EXPECT_GT(field(search[search.size() - 2], "tbhits"), 0) << search[search.size() - 2];
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(10000), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folders.path("links")));
}

// What a Windows folder can hold besides tables under a table's name: a
// folder and a damaged file, each named and left out; the real table loads,
// through a folder of links (on Windows hard links) that the program removes
// as it ends, in its temporary folder: TMPDIR's, or the one wine gives.
TEST(TableFiles, ADamagedTableAndAFolderAreLeftOutAndTheRestLoads) {
  if (!engine_has_tablebases()) GTEST_SKIP() << "built without the tablebase library";
  TableFolders folders;
  folders.add("odd", {"KPvK"}, {WDL_SUFFIX});
  folders.add("links", {});
  const std::filesystem::path odd = folders.path("odd");
  std::filesystem::create_directory(odd / "KNvK.rtbz");
  std::ofstream(odd / "KRvKR.rtbw") << "no table";  // a table no probe of KPvK reaches
  std::filesystem::path links = folders.path("links");
  if (engine_is_windows()) {
    const std::string wine = engine_command().front();
    links = shell_line("'" + wine + "' winepath -u \"$('" + wine + "' cmd /c echo %TEMP% | tr -d '\\r')\"");
    ASSERT_TRUE(std::filesystem::is_directory(links)) << links;
  }
  const auto link_folders = [&] {
    std::vector<std::string> names;
    for (const auto& folder : std::filesystem::directory_iterator(links))
      if (starts_with(folder.path().filename().string(), "kelvarin-links-")) names.push_back(folder.path().string());
    return names;
  };
  const std::vector<std::string> before = link_folders();
  setenv("TMPDIR", folders.path("links").c_str(), 1);
  EngineProcess engine;
  unsetenv("TMPDIR");
  engine.send("setoption name SyzygyPath value " + odd.string() + "\nisready");
  const std::vector<std::string> lines = engine.read_until("readyok", 10000);
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(lines.back(), "readyok");
  const std::string left_out = "info string SyzygyPath: '" + odd.string() + (engine_is_windows() ? "\\" : "/");
  for (const std::string& wanted : {left_out + "KNvK.rtbz' left out: it is a folder, not a file",
                                    left_out + "KRvKR.rtbw' left out: it is cut short or padded"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end()) << wanted;
  EXPECT_TRUE(has_line_starting(lines, "info string Syzygy: 1 win/draw/loss ")) << lines[lines.size() - 2];
  std::vector<std::string> made = link_folders();
  EXPECT_EQ(made.size(), before.size() + 1);

  engine.send("position fen 8/8/8/8/8/4k3/4P3/4K3 b - - 0 1\ngo depth 2");
  const std::vector<std::string> search = engine.read_until("bestmove", 10000);
  ASSERT_GE(search.size(), 2u);
  EXPECT_GT(field(search[search.size() - 2], "tbhits"), 0) << search[search.size() - 2];
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(10000), 0);
  EXPECT_EQ(link_folders(), before);
}

// A folder that cannot be read is named with the reason, not as a folder without tables.
TEST(TableFiles, AFolderThatCannotBeReadIsNamedWithTheReason) {
  if (!engine_has_tablebases()) GTEST_SKIP() << "built without the tablebase library";
  if (geteuid() == 0) GTEST_SKIP() << "every folder can be read as root";
  TableFolders folders;
  folders.add("locked", {"KQvK"});
  folders.add("open", {"KRvK"});
  const std::string locked = folders.path("locked");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  EngineProcess engine;
  const char* separator = engine_is_windows() ? ";" : ":";
  engine.send("setoption name SyzygyPath value " + locked + separator + folders.path("open") + "\nisready");
  const std::vector<std::string> lines = engine.read_until("readyok", 10000);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "info string SyzygyPath: '" + locked + "' left out: it cannot be read: Permission denied");
  EXPECT_TRUE(starts_with(lines[1], "info string Syzygy: 1 win/draw/loss ")) << lines[1];
}

}  // namespace
