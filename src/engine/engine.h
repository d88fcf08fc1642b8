// The engine as any protocol drives it: its position with the game's history,
// its configuration, its transposition table and its search threads, and the
// verbs that act on them. Results come back as values and reports; nothing
// here reads or writes the standard streams.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/limits.h"
#include "search/report.h"
#include "search/tablebase.h"
#include "search/threads.h"
#include "search/tt.h"

constexpr int32_t ELO_MIN = 1500, ELO_MAX = 2700;
constexpr int32_t DEFAULT_CONTEMPT = 25;
constexpr int32_t DEFAULT_HASH_MB = 16;

// What the engine makes of every search, whatever a search's limits. A
// default-constructed record holds the defaults.
struct EngineConfig {
  int32_t contempt = DEFAULT_CONTEMPT;  // centipawns a draw is worth less to the side to move
  bool analyse_mode = false;  // a GUI analyses: a draw is worth 0 to both sides, whatever the contempt
  int32_t multipv = 1;
  bool limit_strength = false;  // a node budget for `elo` replaces the depth and node limits
  int32_t elo = ELO_MIN;
  int32_t move_overhead = 0;  // milliseconds
  bool chess960 = false;      // the castling rules of the positions set from now on
  int32_t syzygy_probe_depth = SYZYGY_PROBE_DEPTH;
  bool syzygy_50_move_rule = true;
  int32_t syzygy_probe_limit = SYZYGY_PROBE_PIECES;
};

// The memory of the transposition table and the number of search threads.
struct EngineSizes {
  int32_t hash_mb = DEFAULT_HASH_MB;
  int32_t threads = 1;
  bool operator==(const EngineSizes&) const = default;
};

// Why set_position() refused a FEN, or the word where its moves stopped.
struct PositionError {
  enum class Kind { FEN, MOVE };
  Kind kind;
  std::string text;  // the FEN's problem, or the word that names no legal move
};

// The node budget that stands for a strength of `elo`.
uint64_t strength_node_budget(int32_t elo);

// The legal move of the Board that the word names in coordinates (the
// promotion letter in either case), or 0 when it names none.
Move move_from_text(const Board& b, const std::string& word);

class Engine {
 public:
  // The start position, an empty table (sized at the first search if no
  // resize() came before it) and one search thread.
  Engine();
  // Stops a search that runs and waits for its threads.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The verbs are for the time between searches, but for stop(),
  // ponderhit() and wait(), and position(), which a search only reads.
  const Board& position() const { return board_; }
  // Sets up the FEN and then plays the moves, by the castling rules of the
  // configuration. A refused FEN leaves the position as it was; the moves
  // stop at the first word that names no legal move, the ones before it
  // played.
  std::optional<PositionError> set_position(const std::string& fen, std::span<const std::string> moves = {});

  const EngineConfig& config() const { return config_; }
  void configure(const EngineConfig& config) { config_ = config; }

  // The sizes in use: a table of 0 megabytes before the first.
  EngineSizes sizes() const { return sizes_; }
  // Takes the sizes wanted, or as near as memory and the system allow: each
  // is halved until it can be had. Returns the sizes in use.
  EngineSizes resize(EngineSizes wanted);
  const TranspositionTable& table() const { return table_; }

  // Loads the Syzygy tables of the folders of `path` (separated by ':', on Windows ';') in
  // place of those loaded; an empty path unloads them.
  TableLoad load_tablebases(const std::string& path);

  // Counts the move tree of the position to `depth`, as perft() does.
  PerftCount perft(int depth, const PerftInterrupt& interrupted) { return ::perft(board_, depth, interrupted); }

  // Forgets what earlier searches learnt: the table and the searchers' memories.
  void new_game();
  void clear_table();

  // Starts searching the position and returns at once. The reporter hears of
  // the lines from the search's own thread, and last of the answer, which
  // "go infinite" and a ponder search give only after stop() or ponderhit().
  // The strength limit, when on, puts its node budget in place of the depth
  // and node limits.
  void start_search(SearchLimits limits, SearchReporter& reporter);
  // Safe from any thread while a search runs.
  void stop() { threads_.stop(); }
  void ponderhit() { threads_.ponderhit(); }
  // Waits for the answer of the search started last, and for its threads.
  SearchResult wait();
  // The nodes of the last search, over all threads.
  uint64_t nodes() const { return threads_.nodes(); }

 private:
  Board board_;
  // Where a FEN is read and checked before it replaces the position: a Board
  // is too large to make for each "position" command.
  Board scratch_;
  EngineConfig config_;
  EngineSizes sizes_{.hash_mb = 0};
  TranspositionTable table_;
  SearchThreads threads_{table_};
};
