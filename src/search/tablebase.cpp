// The Syzygy probing library behind the engine's own types: the only file that
// sees it. It keeps the loaded tables in process-wide state, mirrored here by
// the largest piece count, which gates every probe.
#include "search/tablebase.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "movegen/movegen.h"

#if KELVARIN_SYZYGY
#include <tbprobe.h>
#endif

namespace {

// 0 until a load finds tables. The library crashes when probed after an
// unload, so nothing reaches it while this is 0.
int loaded_pieces = 0;

constexpr std::string_view WDL_SUFFIX = ".rtbw", DTZ_SUFFIX = ".rtbz";

// The tables may count a distance to zero a ply short, so a win is played as
// one that leaves room only with this many plies to spare.
constexpr int DTZ_MARGIN = 4;
// How far apart the ranks of two results lie: room between them for the
// distances of the wins.
constexpr int RANK_STEP = 1024;
static_assert(RANK_STEP > 2 * FIFTY_MOVE_PLIES);

// The pieces of a table's name such as "KRPvKB", or 0 for any other name.
int table_name_pieces(std::string_view name) {
  const size_t split = name.find('v');
  if (split == std::string_view::npos) return 0;
  int pieces = 0;
  for (const std::string_view side : {name.substr(0, split), name.substr(split + 1)}) {
    if (side.empty() || side[0] != 'K' || side.find_first_not_of("QRBNP", 1) != std::string_view::npos) return 0;
    pieces += int(side.size());
  }
  return pieces <= SYZYGY_PROBE_PIECES ? pieces : 0;
}

// Adds the folder's table names to the sets; false when it holds none.
bool collect_tables(const std::filesystem::path& folder, std::set<std::string>& wdl, std::set<std::string>& dtz) {
  bool found = false;
  std::error_code error;
  // Stepped with the error code: a folder that cannot be read ends the scan, never the engine.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    const std::string_view suffix = name.size() > WDL_SUFFIX.size()
                                        ? std::string_view(name).substr(name.size() - WDL_SUFFIX.size())
                                        : std::string_view();
    if (suffix != WDL_SUFFIX && suffix != DTZ_SUFFIX) continue;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    if (!table_name_pieces(stem) || !entry.is_regular_file(error)) continue;
    (suffix == WDL_SUFFIX ? wdl : dtz).insert(stem);
    found = true;
  }
  return found;
}

#if KELVARIN_SYZYGY

static_assert(int(TableResult::Loss) == TB_LOSS && int(TableResult::BlessedLoss) == TB_BLESSED_LOSS &&
              int(TableResult::Draw) == TB_DRAW && int(TableResult::CursedWin) == TB_CURSED_WIN &&
              int(TableResult::Win) == TB_WIN);

constexpr bool SUPPORTED = true;

// The library's largest piece count for the folders, or 0 without tables.
// An empty path unloads.
int init_library(const std::string& folders) {
  return tb_init(folders.c_str()) && !folders.empty() ? int(TB_LARGEST) : 0;
}

// The library wants 0 for "no en-passant square".
unsigned ep_of(const Board& b) { return b.st->ep_square == NO_SQUARE ? 0 : unsigned(b.st->ep_square); }

std::optional<TableResult> library_wdl(const Board& b) {
  const unsigned result = tb_probe_wdl(b.by_color[WHITE], b.by_color[BLACK], b.by_type[KING], b.by_type[QUEEN],
                                       b.by_type[ROOK], b.by_type[BISHOP], b.by_type[KNIGHT], b.by_type[PAWN],
                                       unsigned(b.st->rule50), unsigned(b.st->crights), ep_of(b), b.turn == WHITE);
  if (result == TB_RESULT_FAILED) return std::nullopt;
  return TableResult(result);
}

// The legal move the library's result names, or 0.
Move move_of(unsigned result, const Move* legal, const Move* end) {
  const Square from = Square(TB_GET_FROM(result)), to = Square(TB_GET_TO(result));
  const unsigned promotes = TB_GET_PROMOTES(result);
  for (const Move* m = legal; m != end; ++m) {
    if (move_from(*m) != from || move_to(*m) != to) continue;
    const bool promotion = move_kind(*m) == PROMOTION;
    // The library counts promotions from the queen (1) down to the knight (4).
    if (promotion ? promotes == unsigned(QUEEN + 1 - promotion_type(*m)) : promotes == TB_PROMOTES_NONE) return *m;
  }
  return 0;
}

std::optional<RootTable> library_root(const Board& b) {
  unsigned results[TB_MAX_MOVES];
  const unsigned root =
      tb_probe_root(b.by_color[WHITE], b.by_color[BLACK], b.by_type[KING], b.by_type[QUEEN], b.by_type[ROOK],
                    b.by_type[BISHOP], b.by_type[KNIGHT], b.by_type[PAWN], unsigned(b.st->rule50),
                    unsigned(b.st->crights), ep_of(b), b.turn == WHITE, results);
  if (root == TB_RESULT_FAILED || root == TB_RESULT_CHECKMATE || root == TB_RESULT_STALEMATE) return std::nullopt;
  RootTable table{TableResult(TB_GET_WDL(root)), int(TB_GET_DTZ(root)), {}};
  Move legal[MAX_MOVES];
  Move* const end = gen_moves(b, legal);
  for (const unsigned* r = results; *r != TB_RESULT_FAILED; ++r) {
    const Move m = move_of(*r, legal, end);
    if (!m) return std::nullopt;
    table.moves.push_back({m, TableResult(TB_GET_WDL(*r)), int(TB_GET_DTZ(*r))});
  }
  if (table.moves.size() != size_t(end - legal)) return std::nullopt;
  return table;
}

#else

constexpr bool SUPPORTED = false;
int init_library(const std::string&) { return 0; }
std::optional<TableResult> library_wdl(const Board&) { return std::nullopt; }
std::optional<RootTable> library_root(const Board&) { return std::nullopt; }

#endif

}  // namespace

bool tablebases_supported() { return SUPPORTED; }

TableLoad load_tablebases(const std::string& path) {
  TableLoad load;
  std::set<std::string> wdl, dtz;
  std::string folders;
  // Empty parts are left out: the library misreads them.
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find(':', start), path.size());
    const std::string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
      load.missing_folders.push_back(folder);
    } else if (!collect_tables(folder, wdl, dtz)) {
      load.empty_folders.push_back(folder);
    } else {
      folders += (folders.empty() ? "" : ":") + folder;
    }
  }
  loaded_pieces = 0;
  loaded_pieces = init_library(folders);
  load.wdl_tables = int(wdl.size());
  load.dtz_tables = int(dtz.size());
  load.largest = loaded_pieces;
  return load;
}

int tablebase_pieces() { return loaded_pieces; }

std::optional<TableResult> probe_wdl(const Board& b) {
  assert(b.st->rule50 == 0 && b.st->crights == 0);
  if (popcount(b.st->occ) > loaded_pieces) return std::nullopt;
  return library_wdl(b);
}

std::optional<RootTable> probe_root(const Board& b) {
  if (b.st->crights || popcount(b.st->occ) > loaded_pieces) return std::nullopt;
  return library_root(b);
}

int table_rank(TableResult result, bool fifty_move_rule) {
  if (!fifty_move_rule && result == TableResult::CursedWin) return int(TableResult::Win);
  if (!fifty_move_rule && result == TableResult::BlessedLoss) return int(TableResult::Loss);
  return int(result);
}

int root_rank(const TableMove& move, int rule50, bool fifty_move_rule) {
  const int rank = RANK_STEP * table_rank(move.result, fifty_move_rule);
  if (!fifty_move_rule || move.result != TableResult::Win) return rank;
  const bool room = rule50 + move.dtz + DTZ_MARGIN <= FIFTY_MOVE_PLIES;
  return room ? rank : rank - RANK_STEP / 2 - move.dtz;
}
