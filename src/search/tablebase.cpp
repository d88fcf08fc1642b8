// The Syzygy probing library behind the engine's own types: the only file that
// sees it. It keeps the loaded tables in process-wide state, mirrored here by
// the largest piece count, which gates every probe, and by the tables whose
// files were refused, which no probe may reach.
#include "search/tablebase.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>

#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/score.h"

#if KELVARIN_SYZYGY
#include <tbprobe.h>
#endif

namespace {

// 0 until a load finds tables. The library crashes when probed after an
// unload, so nothing reaches it while this is 0.
int loaded_pieces = 0;
// The library never sees a refused file (it is given links to the others),
// but a probe that needs its table would fail: positions that could lead to
// a refused table by captures and promotions are not probed.
std::vector<TableMaterial> refused_wdl, refused_dtz;

// The tables may count a distance to zero a ply short, so a win is played as
// one that leaves room only with this many plies to spare.
constexpr int DTZ_MARGIN = 4;
// How far apart the ranks of two results lie: room between them for the
// distances of the wins.
constexpr int RANK_STEP = 1024;
static_assert(RANK_STEP > 2 * FIFTY_MOVE_PLIES);

// A table's files by name, each from the first folder of the path that holds
// it, as the library takes them.
using TableFiles = std::map<std::string, std::filesystem::path>;

// Why a folder's entry under a table's name cannot be a table file: only a
// regular file can, or a link to one. Empty when it can.
std::string entry_fault(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  switch (entry.status(error).type()) {
    case std::filesystem::file_type::regular: return {};
    case std::filesystem::file_type::fifo: return "it is a named pipe, not a file";
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block: return "it is a device, not a file";
    case std::filesystem::file_type::directory: return "it is a folder, not a file";
    case std::filesystem::file_type::socket: return "it is a socket, not a file";
    case std::filesystem::file_type::not_found: return "it is a link to nothing";
    default: return "it cannot be read";
  }
}

enum class FolderScan { TABLES, NO_TABLES, UNREADABLE };

// Adds the folder's table files not already found to the maps, and the
// entries named like tables that are no files to `refused`. A folder that
// cannot be read, `error` says why, adds nothing.
FolderScan collect_tables(const std::filesystem::path& folder, TableFiles& wdl, TableFiles& dtz,
                          std::vector<RefusedTable>& refused, std::error_code& error) {
  TableFiles folder_wdl, folder_dtz;
  std::vector<RefusedTable> folder_refused;
  // Stepped with the error code: a folder that cannot be read ends the scan, never the engine.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::directory_entry& entry = *it;
    const std::string name = platform::text_of_path(entry.path().filename());
    const std::string_view suffix = name.size() > WDL_SUFFIX.size()
                                        ? std::string_view(name).substr(name.size() - WDL_SUFFIX.size())
                                        : std::string_view();
    if (suffix != WDL_SUFFIX && suffix != DTZ_SUFFIX) continue;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    if (!table_material(stem)) continue;
    if (std::string fault = entry_fault(entry); !fault.empty())
      folder_refused.push_back({platform::text_of_path(entry.path()), std::move(fault)});
    else
      (suffix == WDL_SUFFIX ? folder_wdl : folder_dtz).emplace(stem, entry.path());
  }
  if (error) return FolderScan::UNREADABLE;
  const bool found = !folder_wdl.empty() || !folder_dtz.empty();
  wdl.merge(folder_wdl);
  dtz.merge(folder_dtz);
  refused.insert(refused.end(), folder_refused.begin(), folder_refused.end());
  return found ? FolderScan::TABLES : FolderScan::NO_TABLES;
}

int init_library(const std::string& folders);

// The folder of links that stands for the path's folders when one of them
// holds a file the library must not open: made at such a load, removed at
// the next load and as the program ends. Process-wide, as the library's
// tables are, which keep its name.
class LinkFolder {
 public:
  LinkFolder() = default;
  LinkFolder(const LinkFolder&) = delete;
  LinkFolder& operator=(const LinkFolder&) = delete;
  // The library's tables are unmapped first, as Windows removes no mapped
  // file; what the library says of the unmapping goes nowhere.
  ~LinkFolder() {
    if (!path_.empty()) {
      const platform::StandardStreamsSilenced silenced;
      init_library("");
    }
    remove();
  }

  // A fresh folder with a link to each file of the maps; its name, or empty
  // when it could not be made, and fault() says why.
  std::string make(const TableFiles& wdl, const TableFiles& dtz) {
    remove();
    fault_.clear();
    std::error_code error;
    path_ = platform::make_private_folder("kelvarin-links-", error);
    if (error) {
      fault_ = "no folder for links to the tables can be made in the temporary folder: " + error.message();
      path_.clear();
      return {};
    }
    const std::string name = platform::text_of_path(path_);
    for (const TableFiles* files : {&wdl, &dtz})
      for (const auto& [stem, file] : *files) {
        platform::link_file(std::filesystem::absolute(file, error), path_ / file.filename(), error);
        if (error) {
          fault_ =
              "no link to '" + platform::text_of_path(file) + "' can be made in '" + name + "': " + error.message();
          remove();
          return {};
        }
      }
    return name;
  }
  void remove() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
    path_.clear();
  }
  const std::string& fault() const { return fault_; }

 private:
  std::filesystem::path path_;
  std::string fault_;
};
LinkFolder library_links;

TableMaterial material_of(const Board& b) {
  TableMaterial m;
  for (const Color c : {WHITE, BLACK})
    for (PieceType t = PAWN; t < KING; ++t) m.count[c][t] = int8_t(popcount(pieces(b, c, t)));
  return m;
}

// Whether captures and promotions could turn the material `from` into `to`,
// with either side of `to` as White: a probe of `from` may read `to`'s table.
bool can_become(const TableMaterial& from, const TableMaterial& to) {
  for (const bool swapped : {false, true}) {
    bool possible = true;
    for (const Color c : {WHITE, BLACK}) {
      const auto& have = from.count[c];
      const auto& want = to.count[swapped ? c ^ 1 : c];
      int promoted = 0;
      for (PieceType t = KNIGHT; t < KING; ++t) promoted += std::max(0, want[t] - have[t]);
      possible &= want[PAWN] <= have[PAWN] && promoted <= have[PAWN] - want[PAWN];
    }
    if (possible) return true;
  }
  return false;
}

bool leads_into(const TableMaterial& m, const std::vector<TableMaterial>& refused) {
  return std::any_of(refused.begin(), refused.end(), [&](const TableMaterial& t) { return can_become(m, t); });
}

bool reaches_refused(const Board& b, const std::vector<TableMaterial>& refused) {
  return !refused.empty() && leads_into(material_of(b), refused);
}

// Tries for a position of the material, White to move, where neither king is
// in check and nothing can be captured: its probe must read the table itself.
constexpr int QUIET_POSITION_TRIES = 1000;

bool set_quiet_position(Board& b, const TableMaterial& m) {
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  const auto next_square = [&] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return Square(seed % 64);
  };
  for (int attempt = 0; attempt < QUIET_POSITION_TRIES; ++attempt) {
    clear(b);
    const auto place = [&](Color c, PieceType t) {
      Square s;
      do s = next_square();
      while (b.piece_on[s] != NO_PIECE || (t == PAWN && (rank_of(s) == 0 || rank_of(s) == 7)));
      add_piece(b, c, t, s, false);
    };
    for (const Color c : {WHITE, BLACK}) {
      place(c, KING);
      for (PieceType t = PAWN; t < KING; ++t)
        for (int n = 0; n < m.count[c][t]; ++n) place(c, t);
    }
    // Read back as a whole position, its state worked out; kings that touch
    // or a Black king in check are refused.
    set_fen(b, get_fen(b));
    if (position_problem(b) || b.st->checkers) continue;
    Move list[MAX_MOVES];
    Move* const end = gen_moves(b, list);
    const bool captures = std::any_of(list, end, [&](Move mv) {
      return b.piece_on[move_to(mv)] != NO_PIECE || move_kind(mv) == EN_PASSANT;
    });
    if (end != list && !captures) return true;
  }
  return false;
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

// The library's ranks of the five results, worst first, with the fifty-move rule.
constexpr int32_t WDL_RANKS[] = {-1000, -899, 0, 899, 1000};

std::optional<RootTable> library_root_wdl(const Board& b) {
  Move legal[MAX_MOVES];
  Move* const end = gen_moves(b, legal);
  if (end == legal) return std::nullopt;
  // Too large for a thread's stack: some hundred kilobytes.
  const auto ranked = std::make_unique<TbRootMoves>();
  if (!tb_probe_root_wdl(b.by_color[WHITE], b.by_color[BLACK], b.by_type[KING], b.by_type[QUEEN], b.by_type[ROOK],
                         b.by_type[BISHOP], b.by_type[KNIGHT], b.by_type[PAWN], unsigned(b.st->rule50),
                         unsigned(b.st->crights), ep_of(b), b.turn == WHITE, true, ranked.get()) ||
      ranked->size != unsigned(end - legal))
    return std::nullopt;
  RootTable table{TableResult::Loss, 0, {}, false};
  for (unsigned i = 0; i < ranked->size; ++i) {
    const TbRootMove& r = ranked->moves[i];
    const int32_t* rank = std::find(std::begin(WDL_RANKS), std::end(WDL_RANKS), r.tbRank);
    // The move as a probe result names it.
    unsigned named = 0;
    named = TB_SET_FROM(named, TB_MOVE_FROM(r.move));
    named = TB_SET_TO(named, TB_MOVE_TO(r.move));
    named = TB_SET_PROMOTES(named, TB_MOVE_PROMOTES(r.move));
    const Move m = move_of(named, legal, end);
    if (!m || rank == std::end(WDL_RANKS)) return std::nullopt;
    const TableResult result = TableResult(int(rank - WDL_RANKS));
    table.moves.push_back({m, result, 0});
    table.result = std::max(table.result, result);
  }
  return table;
}

// nullopt where the tables cannot tell.
std::optional<TableChoice> library_choice(const Board& b) {
  const unsigned result =
      tb_probe_root(b.by_color[WHITE], b.by_color[BLACK], b.by_type[KING], b.by_type[QUEEN], b.by_type[ROOK],
                    b.by_type[BISHOP], b.by_type[KNIGHT], b.by_type[PAWN], unsigned(b.st->rule50),
                    unsigned(b.st->crights), ep_of(b), b.turn == WHITE, nullptr);
  if (result == TB_RESULT_FAILED) return std::nullopt;
  if (result == TB_RESULT_CHECKMATE) return TableChoice{TableResult::Loss, 0, 0};
  if (result == TB_RESULT_STALEMATE) return TableChoice{TableResult::Draw, 0, 0};
  Move legal[MAX_MOVES];
  Move* const end = gen_moves(b, legal);
  const Move m = move_of(result, legal, end);
  if (!m) return std::nullopt;
  return TableChoice{TableResult(TB_GET_WDL(result)), m, int(TB_GET_DTZ(result))};
}

#else

constexpr bool SUPPORTED = false;
int init_library(const std::string&) { return 0; }
std::optional<TableResult> library_wdl(const Board&) { return std::nullopt; }
std::optional<RootTable> library_root(const Board&) { return std::nullopt; }
std::optional<RootTable> library_root_wdl(const Board&) { return std::nullopt; }
std::optional<TableChoice> library_choice(const Board&) { return std::nullopt; }

#endif

}  // namespace

bool tablebases_supported() { return SUPPORTED; }

TableLoad load_tablebases(const std::string& path) {
  TableLoad load;
  TableFiles wdl, dtz;
  std::string folders;
  // Split as the library splits it. Empty parts are left out: the library misreads them.
  const char separator = platform::folder_list_separator();
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find(separator, start), path.size());
    const std::string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;
    std::error_code error;
    if (!std::filesystem::is_directory(platform::path_of_text(folder), error)) {
      load.missing_folders.push_back(folder);
      continue;
    }
    switch (collect_tables(platform::path_of_text(folder), wdl, dtz, load.refused, error)) {
      case FolderScan::UNREADABLE:
        load.unreadable_folders.push_back({folder, "it cannot be read: " + error.message()});
        break;
      case FolderScan::NO_TABLES: load.empty_folders.push_back(folder); break;
      case FolderScan::TABLES: folders += (folders.empty() ? "" : std::string(1, separator)) + folder; break;
    }
  }
  loaded_pieces = 0;
  refused_wdl.clear();
  refused_dtz.clear();
  const auto refuse = [&](TableFiles& files, TableFiles::iterator it, std::string fault) {
    load.refused.push_back({platform::text_of_path(it->second), std::move(fault)});
    (&files == &wdl ? refused_wdl : refused_dtz).push_back(*table_material(it->first));
    return files.erase(it);
  };
  for (TableFiles* files : {&wdl, &dtz})
    for (auto it = files->begin(); it != files->end();) {
      std::string fault = table_file_fault(it->second);
      it = fault.empty() ? std::next(it) : refuse(*files, it, std::move(fault));
    }

  // The library opens whatever the folders hold under a table's name: past a
  // refusal it is given only links to the files taken. It lets go of the
  // tables it has first, which may be mapped from the last links: Windows
  // removes no mapped file.
  init_library("");
  if (!load.refused.empty()) {
    folders = library_links.make(wdl, dtz);
    if (folders.empty()) {
      load.link_fault = library_links.fault();
      wdl.clear();
      dtz.clear();
    }
  } else {
    library_links.remove();
  }
  int largest = 0;
  const int library_pieces = init_library(folders);
  // The library opens a table at its first probe, without a lock where it was
  // built without threads: each is opened now, on this one thread, so that
  // the search's threads only ever read them.
  const auto board = std::make_unique<Board>();
  for (auto it = wdl.begin(); library_pieces && it != wdl.end();) {
    const TableMaterial m = *table_material(it->first);
    if (leads_into(m, refused_wdl)) {
      ++it;  // never probed
      continue;
    }
    if (!set_quiet_position(*board, m) || !library_wdl(*board)) {
      it = refuse(wdl, it, "the library cannot read it");
      continue;
    }
    if (dtz.count(it->first) && !leads_into(m, refused_dtz)) library_root(*board);
    largest = std::max(largest, std::min(m.pieces(), library_pieces));
    ++it;
  }
  loaded_pieces = largest;
  load.wdl_tables = int(wdl.size());
  // A distance-to-zero table is read only for a position its win/draw/loss table knows.
  load.dtz_tables =
      int(std::count_if(dtz.begin(), dtz.end(), [&](const auto& table) { return wdl.count(table.first) > 0; }));
  load.largest = loaded_pieces;
  return load;
}

int tablebase_pieces() { return loaded_pieces; }

std::optional<TableResult> probe_wdl(const Board& b) {
  assert(b.st->rule50 == 0 && b.st->crights == 0);
  if (popcount(b.st->occ) > loaded_pieces || reaches_refused(b, refused_wdl)) return std::nullopt;
  return library_wdl(b);
}

std::optional<RootTable> probe_root(const Board& b) {
  if (b.st->crights || popcount(b.st->occ) > loaded_pieces || reaches_refused(b, refused_wdl)) return std::nullopt;
  if (!reaches_refused(b, refused_dtz))
    if (std::optional<RootTable> table = library_root(b)) return table;
  return library_root_wdl(b);
}

std::optional<TableChoice> TableChoices::probe(const Board& b) {
  // An en-passant capture may change the answer; the counter, too.
  const uint64_t key = b.st->ep_square == NO_SQUARE ? b.st->key : b.st->key ^ ep_keys[b.st->ep_square];
  Entry& e = entries_[key % entries_.size()];
  if (e.key != key || e.rule50 != b.st->rule50) {
    const bool probed = !b.st->crights && !reaches_refused(b, refused_wdl) && !reaches_refused(b, refused_dtz);
    e = {key, b.st->rule50, probed ? library_choice(b) : std::nullopt};
  }
  return e.choice;
}

void TableChoices::clear() { entries_.fill(Entry{}); }

int extend_by_distance(Board& b, Move* line, int length, int limit, TableResult result, TableChoices& choices) {
  assert(length >= 1);
  GameState* const start = b.st;
  const auto probed = [&] { return choices.probe(b); };
  // The search's moves as far as they keep the first move's result (each ply
  // turns it round: a win for one side is the other's loss) and, after the
  // first, each of the winner's moves comes nearer to zeroing: so the line
  // can never repeat. Where one does not, the line goes on as the tables play.
  std::optional<TableChoice> choice;
  int kept = 0;
  for (TableResult expected = result; kept < length; ++kept) {
    const bool winner_moves = kept > 0 && table_rank(expected, false) == int(TableResult::Win);
    expected = TableResult(int(TableResult::Win) - int(expected));
    play(b, line[kept]);
    const std::optional<TableChoice> here = probed();
    if (!here) {
      // The tables cannot follow the line: it stands as the search found it.
      while (b.st != start) undo(b);
      return length;
    }
    const bool progress = !winner_moves || b.st->rule50 == 0 || here->dtz < choice->dtz;
    if (here->result != expected || !progress || is_draw(b)) {
      undo(b);
      break;
    }
    choice = here;
  }
  // Not even the first move holds its result with the counter one ply on:
  // the search's line stands as it is.
  if (kept == 0) return length;
  length = kept;
  while (length < limit && choice && choice->move && !is_draw(b)) {
    play(b, choice->move);
    line[length++] = choice->move;
    choice = probed();
  }
  while (b.st != start) undo(b);
  return length;
}

int table_rank(TableResult result, bool fifty_move_rule) {
  if (!fifty_move_rule && result == TableResult::CursedWin) return int(TableResult::Win);
  if (!fifty_move_rule && result == TableResult::BlessedLoss) return int(TableResult::Loss);
  return int(result);
}

TableOutcome table_outcome(TableResult result, bool fifty_move_rule) {
  switch (TableResult(table_rank(result, fifty_move_rule))) {
    case TableResult::Win: return TableOutcome::WIN;
    case TableResult::Loss: return TableOutcome::LOSS;
    default: return TableOutcome::DRAW;
  }
}

int root_score(const TableMove& move, bool fifty_move_rule) {
  const int distance = std::clamp(move.dtz, 1, MAX_PLY);
  switch (table_outcome(move.result, fifty_move_rule)) {
    case TableOutcome::WIN: return TB_WIN_SCORE - distance;
    case TableOutcome::LOSS: return distance - TB_WIN_SCORE;
    case TableOutcome::DRAW: break;
  }
  return 0;
}

int root_rank(const TableMove& move, int rule50, bool fifty_move_rule) {
  const int rank = RANK_STEP * table_rank(move.result, fifty_move_rule);
  if (!fifty_move_rule || move.result != TableResult::Win) return rank;
  const bool room = rule50 + move.dtz + DTZ_MARGIN <= FIFTY_MOVE_PLIES;
  return room ? rank : rank - RANK_STEP / 2 - move.dtz;
}
