// Syzygy endgame tables: the one set the process has loaded, probed at the
// root (distance to zero, or win, draw or loss where those files are all
// there is) and in the search (win, draw or loss).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "search/limits.h"

// From the side to move's view, worst first. A blessed loss and a cursed win
// are a loss and a win that the fifty-move rule turns into draws.
enum class TableResult { Loss, BlessedLoss, Draw, CursedWin, Win };

// The suffixes of a table's two files.
constexpr std::string_view WDL_SUFFIX = ".rtbw", DTZ_SUFFIX = ".rtbz";

// A table file that loading left out, and why.
struct RefusedTable {
  std::string file;
  std::string fault;
};

// What loading a path found.
struct TableLoad {
  int wdl_tables = 0;  // win/draw/loss tables (.rtbw) taken, each name counted once
  int dtz_tables = 0;  // distance-to-zero tables (.rtbz) taken whose win/draw/loss table was: only those are probed
  int largest = 0;     // pieces of the largest table probes may read; 0: none
  std::vector<std::string> missing_folders;  // named in the path but not there
  std::vector<std::string> empty_folders;    // there, but holding no table
  std::vector<RefusedTable> unreadable_folders;  // there, but not to be read: the folder and why
  std::vector<RefusedTable> refused;  // files named like tables that are none: no file, or a header that does not fit
  std::string link_fault;  // why no table loaded, when the files taken could not be handed to the library
};

// The pieces a table holds besides the kings, by colour and type: its name's
// side before the 'v' is White.
struct TableMaterial {
  std::array<std::array<int8_t, KING>, 2> count = {};

  int pieces() const;  // kings included
  bool has_pawns() const;
  bool symmetric() const;  // both sides alike, as in KRvKR
};

// The material of a table's name such as "KRPvKB"; nullopt for any other
// name, or more pieces than a table holds.
std::optional<TableMaterial> table_material(std::string_view name);

// Why the file (NAME.rtbw or NAME.rtbz) cannot be the table its name says, as
// far as its header tells; empty when it can. Reads the header alone, so
// damage further in goes unseen.
std::string table_file_fault(const std::filesystem::path& file);

// The plies the fifty-move rule allows without a capture or pawn move.
constexpr int FIFTY_MOVE_PLIES = 100;

// A root move and the result it keeps, from the root side's view, counting
// the root's fifty-move counter.
struct TableMove {
  Move move;
  TableResult result;
  int dtz;  // plies from the root to the next capture, pawn move or mate, this move first; 0: not known
};

struct RootTable {
  TableResult result;  // of the root, counting its fifty-move counter where the distances are known
  int dtz;             // plies to the next capture or pawn move with best play; 0: not known
  std::vector<TableMove> moves;  // every legal move
  // False where the distance-to-zero tables could not rank the moves and the
  // win/draw/loss tables did: those know nothing of the fifty-move counter.
  bool by_distance = true;
};

// False when the engine was built without the probing library: no table loads.
bool tablebases_supported();

// Replaces the loaded tables with those in the folders of `path` (UTF-8),
// separated as the system separates such lists (';' on Windows, else ':');
// an empty path unloads them. Not while a search runs.
TableLoad load_tablebases(const std::string& path);

// Pieces of the largest loaded table; 0 when none is loaded.
int tablebase_pieces();

// The position's result, for positions without castling rights whose fifty-move
// counter is 0 (the tables know nothing of the counter); nullopt when the
// tables cannot tell. Safe in any thread.
std::optional<TableResult> probe_wdl(const Board& b);

// Every root move ranked by the distance-to-zero tables, or else by the
// win/draw/loss tables after each move; nullopt when neither can rank them
// all, or the side to move has no move. One thread at a time.
std::optional<RootTable> probe_root(const Board& b);

// What the distance-to-zero tables say of a position, counting its fifty-move counter.
struct TableChoice {
  TableResult result;
  // The one they choose: the quickest to zero for the winner, the slowest
  // for the loser; 0 at mate or stalemate.
  Move move;
  int dtz;    // plies to the next capture, pawn move or mate with best play
};

// The tables' answers for the positions of the lines lately reported: the
// lines of one iteration and the next run through the same positions, and
// each answer probes every move of its position. Its room is taken once.
class TableChoices {
 public:
  // nullopt where the tables cannot tell.
  std::optional<TableChoice> probe(const Board& b);
  // Before a search: the tables may have changed since the last.
  void clear();

 private:
  struct Entry {
    uint64_t key = 0;
    int32_t rule50 = -1;  // none stored
    std::optional<TableChoice> choice;
  };
  std::array<Entry, 4096> entries_;
};

// The line (`length` legal moves from the position of `b`, at least one) as
// far as it keeps `result`, its first move's result from the view of b's
// side to move, with each of the winner's later moves nearer to zeroing and
// no draw by rule; then the moves the distance-to-zero tables choose (the
// quickest to zero for the winner, the slowest for the loser) until mate, a
// draw by rule or `limit` moves in all. A line the tables cannot follow is
// left as it is. Returns its new length; b is given back as it came. Only
// the thread that makes the root probes may call it: the tables were all
// opened as they loaded, so that the others' probes meanwhile only read them.
int extend_by_distance(Board& b, Move* line, int length, int limit, TableResult result, TableChoices& choices);

// How the search ranks a result: higher is better. With the fifty-move rule, a
// cursed win and a blessed loss rank between a win, a draw and a loss; without
// it they rank as the win and the loss they are.
int table_rank(TableResult result, bool fifty_move_rule);

// How a game with the result ends with best play: a cursed win and a blessed
// loss are draws under the fifty-move rule.
enum class TableOutcome { LOSS, DRAW, WIN };
TableOutcome table_outcome(TableResult result, bool fifty_move_rule);

// The score the root shows for a move, from the root side's view: a win
// TB_WIN_SCORE less its distance to zero (one ply where that is not known,
// MAX_PLY at most), so that the quicker wins score higher, a loss the
// negation, so that the slower losses do; anything else 0. A result the
// fifty-move rule spoils is a draw under it.
int root_score(const TableMove& move, bool fifty_move_rule);

// How the root ranks a move; the search keeps those of the highest rank. Under
// the fifty-move rule a win that leaves the rule little room ranks by its
// distance to zero, the nearest first, below the wins that leave room.
int root_rank(const TableMove& move, int rule50, bool fifty_move_rule);
