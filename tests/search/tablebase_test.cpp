// Loading the Syzygy tables and probing them, against the answers of an
// independent prober (tools/tablebase_fixture.py wrote them down).
#include "search/tablebase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "search/score.h"
#include "search/tablebase_fixture.h"

namespace {

// Checks how tables are loaded, probed and ranked. The fixture loads the repository's tables
// before each test and unloads them afterwards, so a test that loads other folders replaces a set
// shared by the whole process and need not restore it. Probe answers are compared with the
// recorded ones as text: the result's integer value indexes a list of names, which must keep the
// order of the enumerators and the spelling of the recorded field. The ranking tests at the end
// work on hand-made values and skip the fixture.
const char* result_name(TableResult r) {
  constexpr const char* NAMES[] = {"Loss", "BlessedLoss", "Draw", "CursedWin", "Win"};
  return NAMES[int(r)];
}

TEST_F(TablebaseTest, RootProbesAgreeWithTheIndependentProber) {
  const std::vector<FathomProbe> probes = fathom_probes();
  // An unreadable answer file gives an empty list, and the loop below would then pass without
  // checking a position.
  ASSERT_GE(probes.size(), 300u);
  Board b;
  for (const FathomProbe& p : probes) {
    SCOPED_TRACE(p.fen);
    set_fen(b, p.fen);
    const std::optional<RootTable> root = probe_root(b);
    ASSERT_TRUE(root);
    EXPECT_EQ(result_name(root->result), p.wdl);
    EXPECT_EQ(root->dtz, p.dtz);
    // Each legal move once in the list of its result, and nothing else in the lists.
    for (const TableMove& tm : root->moves) {
      const std::set<std::string>& list = listed_with(p, tm.result);
      // Exactly one name must fit: 0 means the move is in another list or in none, 2 that the
      // names are ambiguous.
      EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const std::string& n) { return names(b, tm.move, n); }),
                1)
          << move_to_text(b, tm.move) << ' ' << result_name(tm.result);
    }
    // The loop cannot notice a listed name that no move matched; comparing the totals does.
    EXPECT_EQ(root->moves.size(), p.winning.size() + p.drawing.size() + p.losing.size());
  }
}

// With the fifty-move counter at 0 the win/draw/loss tables tell what the
// distance-to-zero tables tell at the root.
TEST_F(TablebaseTest, WdlProbesAgreeWithTheIndependentProber) {
  Board b;
  int probed = 0;
  for (const FathomProbe& p : fathom_probes()) {
    set_fen(b, p.fen);
    if (b.st->rule50 != 0) continue;
    SCOPED_TRACE(p.fen);
    const std::optional<TableResult> result = probe_wdl(b);
    ASSERT_TRUE(result);
    EXPECT_EQ(result_name(*result), p.wdl);
    ++probed;
  }
  // Counted after the skip above, so a fixture with few zero counters cannot hollow out the test.
  EXPECT_GE(probed, 150);
}

TEST_F(TablebaseTest, LoadingCountsTheTablesAndTheLargest) {
  // Five kinds of piece beside the kings give 5 three-piece tables, and 15 + 15 four-piece ones
  // (both pieces on one side, or one each): 35.
  EXPECT_EQ(loaded.wdl_tables, 35);
  EXPECT_EQ(loaded.dtz_tables, 35);
  EXPECT_EQ(loaded.largest, 4);
  EXPECT_EQ(tablebase_pieces(), 4);
  EXPECT_TRUE(loaded.missing_folders.empty());
  EXPECT_TRUE(loaded.empty_folders.empty());
}

TEST_F(TablebaseTest, SeveralFoldersAddUpAndBadOnesAreNamed) {
  TableFolders folders;
  folders.add("three", {"KQvK", "KRvK"});
  folders.add("four", {"KRvKB"});
  folders.add("none", {});
  const std::string three = folders.path("three"), four = folders.path("four"), none = folders.path("none");
  const std::string missing = folders.path("missing");

  const TableLoad load = load_tablebases(folder_list({three, "", missing, four, none, ""}));
  EXPECT_EQ(load.wdl_tables, 3);
  EXPECT_EQ(load.dtz_tables, 3);
  EXPECT_EQ(load.largest, 4);
  EXPECT_EQ(load.missing_folders, std::vector<std::string>{missing});
  EXPECT_EQ(load.empty_folders, std::vector<std::string>{none});
  Board b;
  set_fen(b, "8/8/8/3k4/8/8/1R6/K7 b - - 0 1");
  EXPECT_EQ(probe_wdl(b), TableResult::Loss);
  set_fen(b, "8/8/8/3k4/8/8/1P6/K7 b - - 0 1");
  EXPECT_EQ(probe_wdl(b), std::nullopt);  // KPvK is in none of the folders
}

// The list is split where the system splits such lists: on Windows at ';',
// where a folder's name starts with a drive and a colon, elsewhere at ':'.
TEST_F(TablebaseTest, TheListIsSplitAsTheSystemSplitsIt) {
  TableFolders folders;
  folders.add("a", {"KQvK"});
  folders.add("b", {"KRvK"});
  const std::string a = folders.path("a"), b = folders.path("b");
#ifdef _WIN32
  const std::string split = a + ";" + b, whole = a + ":" + b;
#else
  const std::string split = a + ":" + b, whole = a + ";" + b;
#endif
  TableLoad load = load_tablebases(split);
  EXPECT_EQ(load.wdl_tables, 2);
  EXPECT_TRUE(load.missing_folders.empty());
  load = load_tablebases(whole);
  EXPECT_EQ(load.wdl_tables, 0);
  EXPECT_EQ(load.missing_folders, std::vector<std::string>{whole});
}

#ifdef _WIN32
// A folder on a named drive: under wine, Z: is the root of the Linux files,
// where the repository's tables are.
TEST_F(TablebaseTest, AFolderOnADriveLoads) {
  std::string folder = KELVARIN_SYZYGY_DATA;
  if (folder.empty() || folder[0] != '/' || !std::filesystem::is_directory("Z:\\"))
    GTEST_SKIP() << "the repository's tables are on no drive Z: (runs under wine, where Z: is the Linux root)";
  std::replace(folder.begin(), folder.end(), '/', '\\');
  const TableLoad load = load_tablebases(folder_list({"Z:" + folder, "Z:\\no such folder"}));
  EXPECT_EQ(load.wdl_tables, 35);
  EXPECT_EQ(load.missing_folders, std::vector<std::string>{"Z:\\no such folder"});
  Board b;
  set_fen(b, "8/8/8/3k4/8/8/1Q6/K7 b - - 0 1");
  EXPECT_EQ(probe_wdl(b), TableResult::Loss);
}
#endif

// The GUI sends a folder's name in UTF-8; one with a letter beyond ASCII is
// found, and the library opens its tables (on Windows by their wide-character
// names, not in the system's code page), also past a refused file, through
// the folder of links.
TEST_F(TablebaseTest, AFolderWithAnAccentedLetterLoads) {
  TableFolders folders;
  const std::string accented = "tabl\xC3\xA9";  // "table" with an e acute
  folders.add(accented, {"KQvK"});
  const std::string folder = folders.path(accented);
  for (const bool refusal : {false, true}) {
    SCOPED_TRACE(refusal);
    if (refusal) {
      std::ofstream(platform::path_of_text(folder) / "KRvK.rtbw") << "not a table";
    }
    const TableLoad load = load_tablebases(folder);
    EXPECT_EQ(load.wdl_tables, 1);
    EXPECT_EQ(load.refused.size(), refusal ? 1u : 0u);
    EXPECT_TRUE(load.link_fault.empty()) << load.link_fault;
    Board b;
    set_fen(b, "8/8/8/3k4/8/8/1Q6/K7 b - - 0 1");
    EXPECT_EQ(probe_wdl(b), TableResult::Loss);
    ASSERT_TRUE(probe_root(b));
  }
}

// Many keep only the win/draw/loss files: the root is then ranked by those,
// a probe after each move, and agrees with the independent prober wherever
// the fifty-move counter is 0 (which those files know nothing of). Where
// every move draws or zeroes, the library tells the distances without
// their files.
TEST_F(TablebaseTest, WithOnlyWinDrawLossFilesTheRootIsRankedByThem) {
  TableFolders folders;
  folders.add_every("wdl", WDL_SUFFIX);
  const TableLoad load = load_tablebases(folders.path("wdl"));
  EXPECT_EQ(load.wdl_tables, 35);
  EXPECT_EQ(load.dtz_tables, 0);
  Board b;
  int ranked = 0, without_distances = 0;
  for (const FathomProbe& p : fathom_probes()) {
    set_fen(b, p.fen);
    if (b.st->rule50 != 0) continue;
    SCOPED_TRACE(p.fen);
    const std::optional<RootTable> root = probe_root(b);
    ASSERT_TRUE(root);
    EXPECT_EQ(result_name(root->result), p.wdl);
    for (const TableMove& tm : root->moves) {
      const std::set<std::string>& list = listed_with(p, tm.result);
      EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const std::string& n) { return names(b, tm.move, n); }),
                1)
          << move_to_text(b, tm.move) << ' ' << result_name(tm.result);
      if (!root->by_distance) {
        EXPECT_EQ(tm.dtz, 0);
      }
    }
    EXPECT_EQ(root->moves.size(), p.winning.size() + p.drawing.size() + p.losing.size());
    ++ranked;
    without_distances += !root->by_distance;
  }
  EXPECT_GE(ranked, 150);
  EXPECT_GE(without_distances, 100);
}

// A distance-to-zero file is read only for positions its win/draw/loss
// file knows: one without the other is not counted, nor probed.
TEST_F(TablebaseTest, ADistanceFileWithoutItsWinDrawLossFileIsNotCounted) {
  TableFolders folders;
  folders.add("tables", {"KRvK"});
  folders.add("tables", {"KQvK"}, {DTZ_SUFFIX});
  const TableLoad load = load_tablebases(folders.path("tables"));
  EXPECT_EQ(load.wdl_tables, 1);
  EXPECT_EQ(load.dtz_tables, 1);
  EXPECT_EQ(load.largest, 3);
  Board b;
  set_fen(b, "8/8/8/3k4/8/8/1Q6/K7 w - - 0 1");
  EXPECT_EQ(probe_root(b), std::nullopt);
  set_fen(b, "8/8/8/3k4/8/8/1R6/K7 w - - 0 1");
  ASSERT_TRUE(probe_root(b));
  EXPECT_TRUE(probe_root(b)->by_distance);
}

TEST_F(TablebaseTest, AnEmptyOrBadPathUnloads) {
  Board b;
  set_fen(b, "8/8/8/3k4/8/8/1Q6/K7 b - - 0 1");
  for (const std::string& path : {std::string(), std::string("/no/such/folder"), folder_list({"", ""})}) {
    SCOPED_TRACE(path);
    load_tablebases(KELVARIN_SYZYGY_DATA);
    ASSERT_EQ(probe_wdl(b), TableResult::Loss);
    const TableLoad load = load_tablebases(path);
    EXPECT_EQ(load.largest, 0);
    EXPECT_EQ(tablebase_pieces(), 0);
    EXPECT_EQ(probe_wdl(b), std::nullopt);
    EXPECT_EQ(probe_root(b), std::nullopt);
  }
}

TEST_F(TablebaseTest, CastlingRightsAreNotProbed) {
  Board b;
  set_fen(b, "4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  EXPECT_EQ(probe_root(b), std::nullopt);
  // Same squares without the castling right: the refusal above was due to the right, not to an
  // absent table.
  set_fen(b, "4k3/8/8/8/8/8/8/4K2R w - - 0 1");
  ASSERT_TRUE(probe_root(b));
  EXPECT_EQ(probe_wdl(b), TableResult::Win);
}

TEST_F(TablebaseTest, TooManyPiecesAreNotProbed) {
  Board b;
  // Five pieces, one more than the largest table, and no castling rights that could cause the
  // refusal instead.
  set_fen(b, "4k3/8/8/8/8/8/8/RN2K2R w - - 0 1");
  EXPECT_EQ(probe_root(b), std::nullopt);
  EXPECT_EQ(probe_wdl(b), std::nullopt);
}

TEST(TableRank, TheFiftyMoveRuleRanksSpoiltResultsBetweenDrawsAndTheRest) {
  using enum TableResult;
  const auto rank = [](TableResult r, bool rule) { return table_rank(r, rule); };
  EXPECT_GT(rank(Win, true), rank(CursedWin, true));
  EXPECT_GT(rank(CursedWin, true), rank(Draw, true));
  EXPECT_GT(rank(Draw, true), rank(BlessedLoss, true));
  EXPECT_GT(rank(BlessedLoss, true), rank(Loss, true));

  // With the rule off, the spoilt results merge with the full ones, leaving three distinct ranks.
  EXPECT_EQ(rank(CursedWin, false), rank(Win, false));
  EXPECT_GT(rank(Win, false), rank(Draw, false));
  EXPECT_GT(rank(Draw, false), rank(Loss, false));
  EXPECT_EQ(rank(BlessedLoss, false), rank(Loss, false));
}

// A quicker win shows higher, a slower loss too, both in the band below the
// mates; a result the fifty-move rule spoils shows as a draw under it.
TEST(RootScore, TheDistanceToZeroOrdersTheWinsAndTheLosses) {
  using enum TableResult;
  const struct {
    TableMove move;
    bool fifty_move_rule;
    int score;
  } cases[] = {
      {{0, Win, 1}, true, TB_WIN_SCORE - 1},
      {{0, Win, 29}, true, TB_WIN_SCORE - 29},
      {{0, Win, 0}, true, TB_WIN_SCORE - 1},  // the distance not known
      {{0, Loss, 28}, true, 28 - TB_WIN_SCORE},
      {{0, CursedWin, 120}, true, 0},
      {{0, CursedWin, 120}, false, TB_WIN_SCORE - 120},
      {{0, CursedWin, 500}, false, TB_RANGE},  // beyond the band's room: its lowest win
      {{0, BlessedLoss, 500}, false, -TB_RANGE},
      {{0, Draw, 0}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(result_name(c.move.result)) + " in " + std::to_string(c.move.dtz));
    EXPECT_EQ(root_score(c.move, c.fifty_move_rule), c.score);
  }
}

// Wins far from the fifty-move limit are all alike; near it, the nearer to
// zeroing ranks higher, and any of them above a cursed win.
TEST(RootRank, NearTheFiftyMoveLimitTheNearestWinRanksFirst) {
  using enum TableResult;
  const struct {
    TableMove better, worse;
    int rule50;
    bool fifty_move_rule;
    // True where both moves must rank alike; otherwise the first must rank strictly higher. For
    // example, at counter 80 distances 10 and 18 end at 90 and 98, both within 100, yet the nearer
    // must lead; at counter 0, distances 10 and 40 tie.
    bool equal;
  } cases[] = {
      {{0, Win, 10}, {0, Win, 40}, 0, true, true},
      {{0, Win, 10}, {0, Win, 18}, 80, true, false},
      {{0, Win, 18}, {0, Win, 20}, 80, true, false},
      {{0, Win, 40}, {0, CursedWin, 30}, 80, true, false},
      {{0, Win, 10}, {0, Win, 30}, 80, false, true},
      {{0, CursedWin, 10}, {0, Draw, 0}, 95, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.better.dtz) + " against " + std::to_string(c.worse.dtz) + " at " +
                 std::to_string(c.rule50));
    const int better = root_rank(c.better, c.rule50, c.fifty_move_rule);
    const int worse = root_rank(c.worse, c.rule50, c.fifty_move_rule);
    if (c.equal)
      EXPECT_EQ(better, worse);
    else
      EXPECT_GT(better, worse);
  }
}

}  // namespace
