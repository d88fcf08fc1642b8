// Iterative deepening over the root move list: aspiration windows per line,
// time per iteration, and the reports of the lines.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <span>

#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/movesort.h"
#include "search/searcher.h"
#include "search/wdl.h"

namespace {

constexpr int ASPIRATION_DEPTH = 5;
constexpr int ASPIRATION_DELTA = 16;
constexpr int PV_LENGTH = MAX_PLY + 1;
int64_t millis_since(SearchClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SearchClock::now() - start).count();
}

// Counts its thread among those in an iteration of one depth while it lives.
class IterationClaim {
 public:
  explicit IterationClaim(std::atomic<int>& count) : count_(count) { count_.fetch_add(1, std::memory_order_relaxed); }
  ~IterationClaim() { count_.fetch_sub(1, std::memory_order_relaxed); }
  IterationClaim(const IterationClaim&) = delete;
  IterationClaim& operator=(const IterationClaim&) = delete;

 private:
  std::atomic<int>& count_;
};

// A mate in `moves` moves or fewer for the side to move.
bool mates_within(int score, int moves) { return score >= MATE_SCORE - (2 * moves - 1); }

}  // namespace

uint64_t SearchShared::total_nodes() const {
  uint64_t total = 0;
  for (const Searcher* s : searchers) total += s->nodes.load(std::memory_order_relaxed);
  return total;
}

uint64_t SearchShared::total_tb_hits() const {
  uint64_t total = 0;
  for (const Searcher* s : searchers) total += s->tb_hits.load(std::memory_order_relaxed);
  return total;
}

void Searcher::check_limits() {
  platform::take_turns();
  const bool budget_spent = shared.limits.nodes && shared.total_nodes() >= shared.limits.nodes;
  if (!is_main()) {
    // A helper also stops at the node budget, so that it cannot overrun it
    // while the main thread waits for a core.
    if (budget_spent || shared.finished.load(std::memory_order_relaxed)) throw AbortSearch();
  } else {
    const SearchSignals& signals = shared.signals;
    if (budget_spent && budget_abort_allowed) throw AbortSearch();
    if (time_limit && !signals.pondering && millis_since(signals.budget_start()) > time_limit) throw AbortSearch();
    if (signals.stop) throw AbortSearch();
  }
  // Never with one thread: nobody publishes an iteration.
  const int completed = shared.iteration_depth.load(std::memory_order_acquire);
  if (completed && completed >= searching_depth) throw IterationOvertaken();
}

void Searcher::publish_iteration(int depth, int lines) {
  if (depth <= shared.iteration_depth.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(shared.iteration_lines_mutex);
  if (depth <= shared.iteration_depth.load(std::memory_order_relaxed)) return;
  // Within the room reserved when the threads were made.
  shared.iteration_lines.assign(root_moves.begin(), root_moves.begin() + lines);
  shared.iteration_depth.store(depth, std::memory_order_release);
}

int Searcher::adopt_iteration_lines(int lines) {
  std::lock_guard lock(shared.iteration_lines_mutex);
  assert(int(shared.iteration_lines.size()) == lines);
  const Move previous_best = root_moves[0].move;
  for (int k = 0; k < lines; ++k) {
    const RootMove& line = shared.iteration_lines[k];
    const auto it = std::find_if(root_moves.begin() + k, root_moves.end(),
                                 [&](const RootMove& rm) { return rm.move == line.move; });
    assert(it != root_moves.end());
    std::rotate(root_moves.begin() + k, it, it + 1);
    root_moves[k] = line;
  }
  best_move_changed |= root_moves[0].move != previous_best;
  return shared.iteration_depth.load(std::memory_order_relaxed);
}

int Searcher::helper_iteration_depth(int depth, int max_depth) const {
  const int crowd = std::max(int(shared.searchers.size()) / 2, 1);
  int d = std::max(depth, shared.iteration_depth.load(std::memory_order_relaxed) + 1);
  while (d < max_depth && shared.searching[d].load(std::memory_order_relaxed) >= crowd) ++d;
  return d;
}

void Searcher::set_up_root_moves() {
  const std::vector<Move>& wanted = shared.limits.searchmoves;
  Move list[MAX_MOVES];
  Move* const end = gen_moves(board, list);
  legal_root_moves = int(end - list);
  root_moves.clear();
  for (const Move* m = list; m != end; ++m)
    if (wanted.empty() || std::find(wanted.begin(), wanted.end(), *m) != wanted.end())
      root_moves.push_back(RootMove{.move = *m});
  restricted_root = !wanted.empty();
  table_lines = false;
  if (!shared.root_table) return;

  // No move may lose what the best of them keeps: a win, or else a draw.
  const auto rank = [&](Move m) {
    return root_rank(table_move(m), board.st->rule50, shared.settings.syzygy_50_move_rule);
  };
  int best = -1;
  for (const RootMove& rm : root_moves) best = std::max(best, rank(rm.move));
  restricted_root |= std::erase_if(root_moves, [&](const RootMove& rm) { return rank(rm.move) < best; }) > 0;
  order_table_root();
}

bool Searcher::searches_at_root(Move m) const {
  if (!root_is_restricted()) return true;
  const size_t end = table_lines ? line_index + 1 : root_moves.size();
  for (size_t i = line_index; i < end; ++i)
    if (root_moves[i].move == m) return true;
  return false;
}

void Searcher::prove_root_move(Move m, int score, int beta, const Move* line) {
  const auto first = root_moves.begin() + line_index;
  const auto it = std::find_if(first, root_moves.end(), [m](const RootMove& rm) { return rm.move == m; });
  assert(it != root_moves.end());
  it->bound = score >= beta ? Bound::Lower : Bound::Exact;
  // A failed-high win in the mate or tablebase band is no result yet (see
  // search_line()): the move keeps the beta it reached as its bound.
  it->score = it->bound == Bound::Lower && score >= TB_RANGE ? std::min(beta, TB_RANGE - 1) : score;
  it->line_length = 0;
  while (it->line_length < MAX_PLY && line[it->line_length]) {
    it->line[it->line_length] = line[it->line_length];
    ++it->line_length;
  }
  if (line_index == 0) {
    best_move_changed |= it != first;
    best_proven_anew = true;
  }
  std::rotate(first, it, it + 1);
}

void Searcher::report_current_move(Move m, int number, int depth) const {
  if (!is_main() || !shared.reporter) return;
  shared.reporter->current_move({.depth = depth, .move = m, .number = number, .time_ms = millis_since(shared.start)});
}

SearchCounts Searcher::counts() const {
  const int64_t millis = millis_since(shared.start);
  const uint64_t total = shared.total_nodes();
  return {.nodes = total,
          .nps = total * 1000 / uint64_t(std::max<int64_t>(millis, 1)),
          .hashfull = shared.table->hashfull(),
          .tb_hits = shared.probe_pieces ? std::optional(shared.total_tb_hits()) : std::nullopt,
          .time_ms = millis};
}

const TableMove& Searcher::table_move(Move m) const {
  const std::vector<TableMove>& ranked = shared.root_table->moves;
  const auto it = std::find_if(ranked.begin(), ranked.end(), [m](const TableMove& tm) { return tm.move == m; });
  assert(it != ranked.end());
  return *it;
}

std::optional<TableOutcome> Searcher::table_verdict(Move m) const {
  if (!shared.root_table) return std::nullopt;
  return table_outcome(table_move(m).result, shared.settings.syzygy_50_move_rule);
}

void Searcher::report_line(RootMove& rm, int index, int depth, int score, Bound bound, LineRole role) {
  if (!shared.reporter) return;
  WinDrawLoss wdl = win_draw_loss(score, root_material);
  // The tables know the result, which the search below the root may not see:
  // a drawn root would show the search's material edge. A mate found stands.
  if (const std::optional<TableOutcome> verdict = table_verdict(rm.move); verdict && std::abs(score) < MATE_RANGE) {
    bound = Bound::Exact;
    score = table_line_score(rm.move, score);
    wdl = *verdict == TableOutcome::DRAW ? CERTAIN_DRAW : *verdict == TableOutcome::WIN ? CERTAIN_WIN : CERTAIN_LOSS;
    extend_table_line(rm);
  }
  shared.reporter->line({.depth = depth,
                         .seldepth = std::max(seldepth, depth),
                         .multipv = index + 1,
                         .score = score,
                         .bound = bound,
                         .wdl = wdl,
                         .counts = counts(),
                         .pv = std::span(rm.line, size_t(rm.line_length)),
                         .role = role});
}

int Searcher::search_line(int depth, LineWindow& window) {
  Move pv[PV_LENGTH] = {};
  int delta = ASPIRATION_DELTA;
  for (;;) {
    if (is_main()) budget_abort_allowed = depth > 1;
    const int score = search(*this, window.alpha, window.beta, depth, PV, stack, pv);
    Bound bound = Bound::Exact;
    if (score <= window.alpha) {
      window.alpha -= delta;
      bound = Bound::Upper;
      // The best line lost ground: the next iteration gets the longer budget.
      best_move_changed |= line_index == 0;
    } else if (score >= window.beta) {
      window.beta += delta;
      bound = Bound::Lower;
    }
    if (bound == Bound::Exact) {
      if (depth >= ASPIRATION_DEPTH - 1 && std::abs(score) < TB_RANGE) {
        window.alpha = score - delta;
        window.beta = score + delta;
      }
      return score;
    }
    // A bound in the mate or tablebase band is no result yet: GUIs that drop
    // the bound word would show a mate the search may never confirm.
    if (is_main() && std::abs(score) < TB_RANGE) report_line(root_moves[line_index], line_index, depth, score, bound);
    delta *= 2;
    time_limit = shared.budget.extended;
  }
}

void Searcher::sort_lines(int count) {
  // An insertion for the few lines, where std::stable_sort's buffer draws a
  // deprecation warning from clang 19.
  for (int k = 1; k < count; ++k)
    for (int j = k; j > 0 && root_moves[j].score > root_moves[j - 1].score; --j)
      std::swap(root_moves[j], root_moves[j - 1]);
}

void Searcher::report_abort(int completed_depth) {
  if (completed_depth == 0 && line_index > 0) {
    // The first iteration ended in a later line: the lines before it are
    // complete, and are reported as a finished iteration's are, best first.
    sort_lines(line_index);
    for (int k = 0; k < line_index; ++k) report_line(root_moves[k], k, 1, root_moves[k].score, Bound::Exact);
  } else if (!answers_with_last_iteration()) {
    // A move proven in the unfinished iteration is the answer: its line is
    // reported, so that the GUI shows what "bestmove" plays, with an exact
    // score where its search ended inside the window. The moves not yet
    // searched may be better still.
    RootMove& best = root_moves[0];
    report_line(best, 0, completed_depth + 1, best.score, best.bound, LineRole::Answer);
  } else if (completed_depth) {
    // The last iteration's best move is the answer. A GUI records the last
    // score it was shown, which may since be a bound of the unfinished
    // iteration: the answer's exact line is told again where it is.
    report_line(last_best, 0, completed_depth, last_best.score, Bound::Exact, LineRole::Reminder);
  } else {
    // No line at all: the GUI is told the count and time the search ended
    // with. "bestmove" plays the first move of the list, which no search has
    // put behind another.
    if (shared.reporter) shared.reporter->counts(counts());
  }
}

bool Searcher::answers_with_last_iteration() const {
  const RootMove& best = root_moves[0];
  // A failed-high search that confirms the last best move proves no score of it.
  return !best_proven_anew || (best.bound == Bound::Lower && best.move == last_best.move);
}

Move Searcher::table_reply(Move m) {
  play(board, m);
  const std::optional<TTEntry> entry = shared.table->probe(tt_key(board));
  Move list[MAX_MOVES];
  Move* const end = gen_moves(board, list);
  const Move reply = entry && std::find(list, end, entry->move) != end ? entry->move : Move(0);
  undo(board);
  return reply;
}

SearchResult Searcher::iterate() {
  for (int i = 0; i <= MAX_PLY; ++i) {
    stack[i] = {};
    stack[i].ply = i;
  }
  nodes = 0;
  // The main thread's root probe counts one hit for each move it ranked.
  tb_hits = is_main() && shared.root_table ? shared.root_table->moves.size() : 0;
  seldepth = 0;
  line_index = 0;
  budget_abort_allowed = !is_main();
  best_move_changed = false;
  best_proven_anew = false;
  last_best = {};
  history.clear();
  board.root_st = board.st;
  root_material = wdl_material(board);
  set_up_root_moves();

  const SearchLimits& limits = shared.limits;
  if (root_moves.empty()) {
    // Mated or stalemated: no move to answer with.
    if (is_main() && shared.reporter) shared.reporter->no_move(legal_root_moves == 0 && board.st->checkers);
    return {};
  }
  // No iteration at all: the answer is still a move of the list.
  if (limits.depth < 0) return {.best = root_moves[0].move};
  const int max_depth = limits.depth >= 1 && limits.depth < MAX_DEPTH ? limits.depth : MAX_DEPTH;
  const int lines = std::clamp(shared.settings.multipv, 1, int(root_moves.size()));
  // In the room the constructor reserved: a search that allocated could wait
  // for the allocator's lock behind a thread that waits for a core.
  windows.assign(lines, LineWindow{});
  GameState* const root = board.st;

  int completed_depth = 0;
  try {
    for (int depth = 1; depth <= max_depth; ++depth) {
      const bool winning_capture = completed_depth && see(board, root_moves[0].move) > 0;
      time_limit = shared.budget.for_iteration(best_move_changed, winning_capture);
      best_move_changed = false;
      // The helpers spread over the next depths, so that the shared table
      // holds deeper results when the main thread gets there.
      searching_depth = is_main() ? depth : helper_iteration_depth(depth, max_depth);
      if (searching_depth > max_depth) break;
      const IterationClaim claim(shared.searching[searching_depth]);
      depth = searching_depth;
      try {
        for (line_index = 0; line_index < lines; ++line_index) {
          const int score = search_line(searching_depth, windows[line_index]);
          // Lines the tables fix are put in the order of the scores they show.
          root_moves[line_index].score = table_lines ? table_line_score(root_moves[line_index].move, score) : score;
        }
      } catch (const IterationOvertaken&) {
        // Another thread got there first: its lines stand for this
        // iteration, or for its deeper one, and the windows open around its scores.
        while (board.st != root) undo(board);
        // The nodes left midway leave their null-move and internal-deepening marks.
        for (SearchStack& ss : stack) ss.null_child = ss.skip_null = false;
        depth = adopt_iteration_lines(lines);
        for (int k = 0; k < lines; ++k) {
          const int score = root_moves[k].score;
          windows[k] = depth >= ASPIRATION_DEPTH - 1 && std::abs(score) < TB_RANGE
                           ? LineWindow{score - ASPIRATION_DELTA, score + ASPIRATION_DELTA}
                           : LineWindow{};
        }
      }
      line_index = 0;
      sort_lines(lines);
      completed_depth = depth;
      best_proven_anew = false;
      // Alone, the main thread has nobody to tell.
      if (shared.searchers.size() > 1) publish_iteration(depth, lines);
      if (is_main())
        for (int k = 0; k < lines; ++k) report_line(root_moves[k], k, depth, root_moves[k].score, Bound::Exact);
      // After the report, which may have continued the line from the tables.
      last_best = root_moves[0];
      if (legal_root_moves == 1) break;
      if (limits.mate > 0 && mates_within(root_moves[0].score, limits.mate)) break;
    }
  } catch (const AbortSearch&) {
    if (is_main()) report_abort(completed_depth);
  }
  line_index = 0;
  // An interrupted line leaves its moves on the board.
  while (board.st != root) undo(board);
  // The reply of the line answered with, else the table's: a line cut short
  // by the table or by a failed-high search still gives the GUI a move to ponder on.
  const RootMove& answer = last_best.move && answers_with_last_iteration() ? last_best : root_moves[0];
  assert(answer.move == root_moves[0].move);
  Move ponder = answer.line_length > 1 ? answer.line[1] : Move(0);
  if (!ponder && is_main()) ponder = table_reply(answer.move);
  return {answer.move, ponder, answer.score, completed_depth};
}
