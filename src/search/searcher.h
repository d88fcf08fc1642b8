// One thread's search and the record that the threads of a search share.
#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "search/limits.h"
#include "search/movesort.h"
#include "search/report.h"
#include "search/search.h"
#include "search/tablebase.h"
#include "search/tt.h"

class Searcher;

// Thrown by a look at the limits to stop a searcher; caught by its
// iterative deepening.
struct AbortSearch {};

// Thrown by the main thread's look at the limits when a helper has completed
// the iteration it is in, or a deeper one: it takes the helper's lines.
struct IterationOvertaken {};

// A legal move of the root, with the score and line of the last search that
// proved it better than the moves after it in the list.
struct RootMove {
  Move move = 0;
  int score = -INF_SCORE;
  int line_length = 0;
  Move line[MAX_PLY] = {};
};

// What every thread of one search reads. The thread that starts the search
// fills it before the searchers start; during the search only the atomics
// change.
struct SearchShared {
  SearchLimits limits;
  SearchSettings settings;
  TimeBudget budget;
  TranspositionTable* table = nullptr;
  int32_t draw_score[2] = {};  // the value of a drawn node, by side to move
  SearchSignals signals;
  SearchReporter* reporter = nullptr;  // nullptr: nobody is told
  SearchClock::time_point start;
  std::atomic<bool> finished{false};  // the main thread has its answer: helpers end now
  std::vector<Searcher*> searchers;   // the main searcher first
  int probe_pieces = 0;  // the most pieces of a position the tables are asked about; 0: none
  std::optional<RootTable> root_table;  // the root's moves as the tables rank them, if they do
  // The deepest iteration a helper completed in this search (0: none), and
  // its lines, best first, under the lock; room for them is reserved once.
  std::atomic<int> helper_depth{0};
  std::mutex helper_lines_mutex;
  std::vector<RootMove> helper_lines;

  uint64_t total_nodes() const;
  uint64_t total_tb_hits() const;
};

// What a search found: the best move, the reply expected to it (0 for
// none), its score and the depth of the last completed iteration.
struct SearchResult {
  Move best = 0;
  Move ponder = 0;
  int score = 0;
  int depth = 0;
};

// The aspiration window of one line, kept from one iteration to the next.
struct LineWindow {
  int alpha = -INF_SCORE;
  int beta = INF_SCORE;
};

// What one thread's search changes: its own copy of the position, its stack,
// its move-ordering memories and its evaluation caches.
class Searcher {
 public:
  // The root's lists get their room here, on the thread that makes the
  // searchers: a search allocates nothing (see iterate()).
  Searcher(int id, SearchShared& shared) : id(id), shared(shared) {
    root_moves.reserve(MAX_MOVES);
    windows.reserve(MAX_MOVES);
  }
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  const int id;  // 0 for the main thread, which reports and decides the move
  SearchShared& shared;
  Board board;
  SearchStack stack[MAX_PLY + 1] = {};
  History history;
  RefutationTable refutations;
  PawnCache pawns;
  EvalCache evals;
  std::atomic<uint64_t> nodes{0};
  std::atomic<uint64_t> tb_hits{0};  // positions the tables answered for

  // The root's moves: root_moves[k] is the best line k found so far, and a
  // search of line k takes its moves from root_moves[k] on.
  std::vector<RootMove> root_moves;
  std::vector<LineWindow> windows;  // windows[k]: line k's, one per line searched
  int line_index = 0;
  int searching_depth = 0;  // of the iteration under way
  int seldepth = 0;  // the deepest ply reached, from the root
  bool best_move_changed = false;

  bool is_main() const { return id == 0; }

  // Whether the root search of the current line is to look at the move.
  bool searches_at_root(Move m) const;
  // The move scored above alpha at the root with `line` (ended by 0): it
  // becomes the current line's best.
  void prove_root_move(Move m, int score, const Move* line);
  // The root search is about to look at its `number`th move.
  void report_current_move(Move m, int number, int depth) const;
  // The root search of all lines, or of the restricted list, writes nothing
  // to the table for the root position: its result holds for a part of it.
  bool root_is_restricted() const { return restricted_root || line_index > 0; }

  // Iterative deepening on the board, up to the limits; the main searcher
  // reports its lines.
  SearchResult iterate();

  // Counts the node; every check_interval nodes looks at the limits.
  void count_node() {
    const uint64_t n = nodes.load(std::memory_order_relaxed) + 1;
    nodes.store(n, std::memory_order_relaxed);
    if ((n & (shared.settings.check_interval - 1)) == 0) check_limits();
  }

  void count_tb_hit() { tb_hits.store(tb_hits.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

  // The value of a drawn node for the side to move.
  int draw_score() const { return shared.draw_score[board.turn]; }

  // Starts loading what the node after m reads first: its table bucket, its
  // cached evaluation, whose key is the same for a move that keeps the
  // castling rights, and its pawn entry, which a new pawn structure often
  // has to fetch from memory. Nodes fetch nothing for themselves: the parent
  // has, by this hint or the null move's.
  void prefetch_child(Move m) const {
    const uint64_t key = tt_key_after(board, m);
    shared.table->prefetch(key);
    evals.prefetch(key);
    pawns.prefetch(pawn_entry_key_after(board, m));
  }

  // The node's own evaluation: none in check, and below a null move the
  // negated one of the node above, whose pieces stand as they did.
  int node_eval(const SearchStack* ss, bool in_check) {
    return in_check ? -INF_SCORE : ss->null_child ? -(ss - 1)->eval : evaluate(board, pawns, evals);
  }

 private:
  // Whether the node budget may end the search: not in the main thread's
  // first iteration, which a node budget lets finish (a clock, "stop" and
  // "quit" end it all the same).
  bool budget_abort_allowed = false;
  int32_t time_limit = 0;      // milliseconds from the budget start; 0: none
  bool restricted_root = false;  // by searchmoves
  bool best_line_reported = false;  // root_moves[0] as it stands has had its info line
  int legal_root_moves = 0;
  int root_material = 0;  // as the win/draw/loss model counts it

  // Throws AbortSearch when a limit is reached or the search must end.
  void check_limits();
  // Fills the root move list from the legal moves, or from the searchmoves;
  // of those the tables rank, only the ones that keep the best result.
  void set_up_root_moves();
  void report_line(int index, int depth, int score, Bound bound);
  // The root move as the tables rank it; only where they cover the root.
  const TableMove& table_move(Move m) const;
  // The outcome the tables give the root move, where they cover the root.
  std::optional<TableOutcome> table_verdict(Move m) const;
  // The counts over all threads as of now.
  SearchCounts counts() const;
  // Searches the current line in aspiration windows until a search ends
  // inside its window; returns that score.
  int search_line(int depth, LineWindow& window);
  // Puts the first `count` lines best first: a later line may have found more
  // than an earlier one. Equal scores keep their order.
  void sort_lines(int count);
  // A helper's completed iteration of `depth` goes to the shared record when
  // no other helper has completed one as deep.
  void publish_iteration(int depth, int lines);
  // The main thread takes the lines of the helper's deepest iteration, as if
  // it had searched them, and returns its depth.
  int adopt_helper_lines(int lines);
  // Reports what an ended search completed: the lines of an unfinished first
  // iteration that were searched to its end, best first, or the best line's
  // lower bound, or else the counts. Sorts the completed lines.
  void report_abort(int completed_depth);
};
