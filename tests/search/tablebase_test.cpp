// Loading the Syzygy tables and probing them, against the answers of an
// independent prober (tools/tablebase_fixture.py wrote them down).
#include "search/tablebase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "search/tablebase_fixture.h"

namespace {

// One position of the fixture and the prober's answer.
struct FathomProbe {
  std::string fen;
  std::string wdl;  // "Win", "CursedWin", "Draw", "BlessedLoss" or "Loss"
  int dtz;
  std::set<std::string> winning, drawing, losing;
};

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::set<std::string> move_set(const std::string& list) {
  std::set<std::string> moves;
  std::istringstream in(list);
  for (std::string move; std::getline(in, move, ',');)
    if (!trimmed(move).empty()) moves.insert(trimmed(move));
  return moves;
}

std::vector<FathomProbe> fathom_probes() {
  std::ifstream in(KELVARIN_FATHOM_PROBES);
  std::vector<FathomProbe> probes;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream fields_in(line);
    for (std::string field; std::getline(fields_in, field, '|');) fields.push_back(trimmed(field));
    fields.resize(6);
    probes.push_back({fields[0], fields[1], std::stoi(fields[2]), move_set(fields[3]), move_set(fields[4]),
                      move_set(fields[5])});
  }
  return probes;
}

const char* result_name(TableResult r) {
  constexpr const char* NAMES[] = {"Loss", "BlessedLoss", "Draw", "CursedWin", "Win"};
  return NAMES[int(r)];
}

// Whether the prober's name of a move names it: algebraic notation without
// check marks, the piece's file or rank or both where two could go (it does
// not always pick the one the standard picks).
bool names(const Board& b, Move m, std::string name) {
  const Square from = move_from(m), to = move_to(m);
  const size_t promotion = name.find('=');
  if ((promotion != std::string::npos) != (move_kind(m) == PROMOTION)) return false;
  if (promotion != std::string::npos) {
    if (name.substr(promotion + 1) != std::string(1, piece_letters[WHITE][promotion_type(m)])) return false;
    name.erase(promotion);
  }
  const size_t capture = name.find('x');
  if ((capture != std::string::npos) != (b.piece_on[to] != NO_PIECE || move_kind(m) == EN_PASSANT)) return false;
  if (capture != std::string::npos) name.erase(capture, 1);
  if (name.size() < 2 || name.substr(name.size() - 2) != square_to_text(to)) return false;
  name.erase(name.size() - 2);
  const bool piece_named = !name.empty() && std::isupper(static_cast<unsigned char>(name[0]));
  const PieceType piece = b.piece_on[from];
  if (piece_named ? piece == PAWN || name[0] != piece_letters[WHITE][piece] : piece != PAWN) return false;
  for (const char c : name.substr(piece_named ? 1 : 0))
    if (c != square_to_text(from)[0] && c != square_to_text(from)[1]) return false;
  return true;
}

// The prober's three lists: a cursed win and a blessed loss are drawn moves to it.
const std::set<std::string>& listed_with(const FathomProbe& p, TableResult r) {
  return r == TableResult::Win ? p.winning : r == TableResult::Loss ? p.losing : p.drawing;
}

TEST_F(TablebaseTest, RootProbesAgreeWithTheIndependentProber) {
  const std::vector<FathomProbe> probes = fathom_probes();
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
      EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const std::string& n) { return names(b, tm.move, n); }),
                1)
          << move_to_text(tm.move) << ' ' << result_name(tm.result);
    }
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
  EXPECT_GE(probed, 150);
}

TEST_F(TablebaseTest, LoadingCountsTheTablesAndTheLargest) {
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

  const TableLoad load = load_tablebases(three + "::" + missing + ":" + four + ":" + none + ":");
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

TEST_F(TablebaseTest, AnEmptyOrBadPathUnloads) {
  Board b;
  set_fen(b, "8/8/8/3k4/8/8/1Q6/K7 b - - 0 1");
  for (const std::string path : {"", "/no/such/folder", ":"}) {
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
  set_fen(b, "4k3/8/8/8/8/8/8/4K2R w - - 0 1");
  ASSERT_TRUE(probe_root(b));
  EXPECT_EQ(probe_wdl(b), TableResult::Win);
}

TEST_F(TablebaseTest, TooManyPiecesAreNotProbed) {
  Board b;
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

  EXPECT_EQ(rank(CursedWin, false), rank(Win, false));
  EXPECT_GT(rank(Win, false), rank(Draw, false));
  EXPECT_GT(rank(Draw, false), rank(Loss, false));
  EXPECT_EQ(rank(BlessedLoss, false), rank(Loss, false));
}

}  // namespace
