// One thread's search and the record that the threads of a search share.
#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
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

// Thrown by a searcher's look at the limits when another thread has
// completed the iteration it is in, or a deeper one: it takes that thread's lines.
struct IterationOvertaken {};

// A legal move of the root, with the score and line of the last search that
// proved it better than the moves after it in the list.
struct RootMove {
  Move move = 0;
  int score = -INF_SCORE;
  Bound bound = Bound::Exact;  // Lower: proven by a search that failed high, the score a bound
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
  // The deepest iteration any thread completed in this search (0: none), and
  // its lines, best first, under the lock; room for them is reserved once.
  std::atomic<int> iteration_depth{0};
  std::mutex iteration_lines_mutex;
  std::vector<RootMove> iteration_lines;
  // How many threads are in an iteration of each depth, for the helpers to
  // spread over the depths ahead of what is complete.
  std::atomic<int> searching[MAX_DEPTH + 1] = {};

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
  Searcher(int id, SearchShared& shared)
      : id(id),
        shared(shared),
        line_board(id == 0 ? std::make_unique<Board>() : nullptr),
        line_choices(id == 0 ? std::make_unique<TableChoices>() : nullptr) {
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
  // The move scored above alpha at the root with `line` (ended by 0), in a
  // window up to beta: it becomes the current line's best.
  void prove_root_move(Move m, int score, int beta, const Move* line);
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
  bool best_proven_anew = false;  // root_moves[0] was proven after the last completed iteration
  RootMove last_best;  // root_moves[0] as the last completed iteration left it; move 0 before one
  int legal_root_moves = 0;
  int root_material = 0;  // as the win/draw/loss model counts it
  // Where the distance-to-zero tables rank a won or lost root, line k is the
  // k-th of their moves, and shows their score unless the search finds a mate.
  bool table_lines = false;
  // The main searcher's copy of the root, on which the tables continue the
  // lines it reports; the search's own board may stand inside a line then.
  std::unique_ptr<Board> line_board;
  std::unique_ptr<TableChoices> line_choices;  // the tables' answers on line_board

  // Throws AbortSearch when a limit is reached or the search must end.
  void check_limits();
  // Fills the root move list from the legal moves, or from the searchmoves;
  // of those the tables rank, only the ones that keep the best result.
  void set_up_root_moves();
  // Reports the line as the index'th of the root's, continued from the tables where they rank the root.
  void report_line(RootMove& rm, int index, int depth, int score, Bound bound,
                   LineRole role = LineRole::Progress);
  // The root move as the tables rank it; only where they cover the root.
  const TableMove& table_move(Move m) const;
  // The outcome the tables give the root move, where they cover the root.
  std::optional<TableOutcome> table_verdict(Move m) const;
  // Puts the root moves the tables rank in the order of their scores, and
  // fixes the lines to that order where the distances rank a win or a loss.
  void order_table_root();
  // The score a line of the root move shows: the search's mate, or else the
  // score of the tables' result (the search's own tablebase win or loss
  // where only the win/draw/loss tables rank the root); `score` without tables.
  int table_line_score(Move m, int score) const;
  // Continues the root move's line of a won or lost root from the tables
  // where the search's line ends; for a line without a mate.
  void extend_table_line(RootMove& rm);
  // The counts over all threads as of now.
  SearchCounts counts() const;
  // Searches the current line in aspiration windows until a search ends
  // inside its window; returns that score.
  int search_line(int depth, LineWindow& window);
  // Puts the first `count` lines best first: a later line may have found more
  // than an earlier one. Equal scores keep their order.
  void sort_lines(int count);
  // Whether an ended search answers with the last completed iteration's best
  // line: unless a line proven since has an exact score or a move of its own.
  bool answers_with_last_iteration() const;
  // A completed iteration of `depth` goes to the shared record when no other
  // thread has completed one as deep.
  void publish_iteration(int depth, int lines);
  // Takes the lines of the deepest iteration another thread completed, as if
  // this one had searched them, and returns its depth.
  int adopt_iteration_lines(int lines);
  // The depth of a helper's next iteration, from `depth` on: the first beyond
  // what every thread completed that not enough others are searching yet;
  // above max_depth when there is nothing left to search.
  int helper_iteration_depth(int depth, int max_depth) const;
  // Reports what an ended search completed: the lines of an unfinished first
  // iteration that were searched to its end, best first; or the line it
  // answers with; or else the counts. Sorts the completed lines.
  void report_abort(int completed_depth);
  // The reply to the root move that the table holds, if legal; else 0.
  Move table_reply(Move m);
};
