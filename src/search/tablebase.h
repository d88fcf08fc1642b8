// Syzygy endgame tables: the one set the process has loaded, probed at the
// root (distance to zero) and in the search (win, draw or loss).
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
  int dtz_tables = 0;  // distance-to-zero tables (.rtbz) taken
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
  int dtz;  // plies from the root to the next capture, pawn move or mate, this move first
};

struct RootTable {
  TableResult result;  // of the root, counting its fifty-move counter
  int dtz;             // plies to the next capture or pawn move with best play
  std::vector<TableMove> moves;  // every legal move
};

// False when the engine was built without the probing library: no table loads.
bool tablebases_supported();

// Replaces the loaded tables with those in the folders of `path`, separated by
// ':'; an empty path unloads them. Not while a search runs.
TableLoad load_tablebases(const std::string& path);

// Pieces of the largest loaded table; 0 when none is loaded.
int tablebase_pieces();

// The position's result, for positions without castling rights whose fifty-move
// counter is 0 (the tables know nothing of the counter); nullopt when the
// tables cannot tell. Safe in any thread.
std::optional<TableResult> probe_wdl(const Board& b);

// Every root move ranked by the distance-to-zero tables; nullopt when they
// cannot rank them all, or the side to move has no move. One thread at a time.
std::optional<RootTable> probe_root(const Board& b);

// How the search ranks a result: higher is better. With the fifty-move rule, a
// cursed win and a blessed loss rank between a win, a draw and a loss; without
// it they rank as the win and the loss they are.
int table_rank(TableResult result, bool fifty_move_rule);

// How a game with the result ends with best play: a cursed win and a blessed
// loss are draws under the fifty-move rule.
enum class TableOutcome { LOSS, DRAW, WIN };
TableOutcome table_outcome(TableResult result, bool fifty_move_rule);

// How the root ranks a move; the search keeps those of the highest rank. Under
// the fifty-move rule a win that leaves the rule little room ranks by its
// distance to zero, the nearest first, below the wins that leave room.
int root_rank(const TableMove& move, int rule50, bool fifty_move_rule);
