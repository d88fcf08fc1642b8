// Iterative deepening over the root move list: aspiration windows per line,
// time per iteration, and the reports of the lines.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <span>

#include "movegen/movegen.h"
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
  const bool budget_spent = shared.limits.nodes && shared.total_nodes() >= shared.limits.nodes;
  if (!is_main()) {
    // A helper also stops at the node budget, so that it cannot overrun it
    // while the main thread waits for a core.
    if (budget_spent || shared.finished.load(std::memory_order_relaxed)) throw AbortSearch();
    return;
  }
  const SearchSignals& signals = shared.signals;
  if (budget_spent && budget_abort_allowed) throw AbortSearch();
  if (time_limit && !signals.pondering && millis_since(signals.budget_start()) > time_limit) throw AbortSearch();
  if (signals.stop) throw AbortSearch();
  // Never with one thread: no helper completes anything.
  const int helper_depth = shared.helper_depth.load(std::memory_order_acquire);
  if (helper_depth && helper_depth >= searching_depth) throw IterationOvertaken();
}

void Searcher::publish_iteration(int depth, int lines) {
  if (depth <= shared.helper_depth.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(shared.helper_lines_mutex);
  if (depth <= shared.helper_depth.load(std::memory_order_relaxed)) return;
  // Within the room reserved when the threads were made.
  shared.helper_lines.assign(root_moves.begin(), root_moves.begin() + lines);
  shared.helper_depth.store(depth, std::memory_order_release);
}

int Searcher::adopt_helper_lines(int lines) {
  std::lock_guard lock(shared.helper_lines_mutex);
  assert(int(shared.helper_lines.size()) == lines);
  const Move previous_best = root_moves[0].move;
  for (int k = 0; k < lines; ++k) {
    const RootMove& line = shared.helper_lines[k];
    const auto it = std::find_if(root_moves.begin() + k, root_moves.end(),
                                 [&](const RootMove& rm) { return rm.move == line.move; });
    assert(it != root_moves.end());
    std::rotate(root_moves.begin() + k, it, it + 1);
    root_moves[k] = line;
  }
  best_move_changed |= root_moves[0].move != previous_best;
  return shared.helper_depth.load(std::memory_order_relaxed);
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
  if (!shared.root_table) return;

  // No move may lose what the best of them keeps: a win, or else a draw.
  const auto rank = [&](Move m) {
    return root_rank(table_move(m), board.st->rule50, shared.settings.syzygy_50_move_rule);
  };
  int best = -1;
  for (const RootMove& rm : root_moves) best = std::max(best, rank(rm.move));
  restricted_root |= std::erase_if(root_moves, [&](const RootMove& rm) { return rank(rm.move) < best; }) > 0;
}

bool Searcher::searches_at_root(Move m) const {
  if (!root_is_restricted()) return true;
  for (size_t i = line_index; i < root_moves.size(); ++i)
    if (root_moves[i].move == m) return true;
  return false;
}

void Searcher::prove_root_move(Move m, int score, const Move* line) {
  const auto first = root_moves.begin() + line_index;
  const auto it = std::find_if(first, root_moves.end(), [m](const RootMove& rm) { return rm.move == m; });
  assert(it != root_moves.end());
  it->score = score;
  it->line_length = 0;
  while (it->line_length < MAX_PLY && line[it->line_length]) {
    it->line[it->line_length] = line[it->line_length];
    ++it->line_length;
  }
  if (line_index == 0) {
    best_move_changed |= it != first;
    best_line_reported = false;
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

void Searcher::report_line(int index, int depth, int score, Bound bound) {
  if (index == 0) best_line_reported = true;
  if (!shared.reporter) return;
  const RootMove& rm = root_moves[index];
  WinDrawLoss wdl = win_draw_loss(score, root_material);
  // The tables know the result, which the search below the root may not see:
  // a drawn root would show the search's material edge. A mate found stands.
  if (const std::optional<TableOutcome> verdict = table_verdict(rm.move); verdict && std::abs(score) < MATE_RANGE) {
    bound = Bound::Exact;
    if (*verdict == TableOutcome::DRAW) {
      score = 0;
      wdl = CERTAIN_DRAW;
    } else if (*verdict == TableOutcome::WIN) {
      // The search's own tablebase score where it has one; else the win one ply on.
      score = score >= TB_RANGE ? score : TB_WIN_SCORE - 1;
      wdl = CERTAIN_WIN;
    } else {
      score = score <= -TB_RANGE ? score : 1 - TB_WIN_SCORE;
      wdl = CERTAIN_LOSS;
    }
  }
  shared.reporter->line({.depth = depth,
                         .seldepth = std::max(seldepth, depth),
                         .multipv = index + 1,
                         .score = score,
                         .bound = bound,
                         .wdl = wdl,
                         .counts = counts(),
                         .pv = std::span(rm.line, size_t(rm.line_length))});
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
    if (is_main() && std::abs(score) < TB_RANGE) report_line(line_index, depth, score, bound);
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
    for (int k = 0; k < line_index; ++k) report_line(k, 1, root_moves[k].score, Bound::Exact);
  } else if ((completed_depth || root_moves[0].line_length) && !best_line_reported) {
    // A move proven better in the unfinished iteration is the answer: its
    // line is reported, so that the GUI shows what "bestmove" plays. The
    // moves not yet searched may be better still. In the first iteration a
    // move has a line only once proven: the list starts without lines.
    report_line(0, completed_depth + 1, root_moves[0].score, Bound::Lower);
  } else {
    // The last line is as old as the last iteration, or there is none: the
    // GUI is told the count and time the search ended with. "bestmove" plays
    // the first move of the list, which no search has put behind another.
    if (shared.reporter) shared.reporter->counts(counts());
  }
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
  // Every other helper searches one ply deeper than the main thread, so that
  // the shared table holds deeper results when the main thread gets there.
  const int depth_offset = is_main() ? 0 : id % 2;

  int completed_depth = 0;
  try {
    for (int depth = 1; depth <= max_depth; ++depth) {
      time_limit = best_move_changed ? shared.budget.extended : shared.budget.normal;
      // A winning capture needs less thought; a limit of 1 ms stays a limit.
      if (completed_depth && see(board, root_moves[0].move) > 0 && time_limit > 1) time_limit /= 2;
      best_move_changed = false;
      searching_depth = std::min(depth + depth_offset, max_depth);
      try {
        for (line_index = 0; line_index < lines; ++line_index)
          root_moves[line_index].score = search_line(searching_depth, windows[line_index]);
      } catch (const IterationOvertaken&) {
        // A helper got there first: its lines stand for this iteration, or
        // for its deeper one, and the windows open around its scores.
        while (board.st != root) undo(board);
        // The nodes left midway leave their null-move and internal-deepening marks.
        for (SearchStack& ss : stack) ss.null_child = ss.skip_null = false;
        depth = adopt_helper_lines(lines);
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
      if (is_main())
        for (int k = 0; k < lines; ++k) report_line(k, depth, root_moves[k].score, Bound::Exact);
      else
        publish_iteration(searching_depth, lines);
      if (legal_root_moves == 1) break;
      if (limits.mate > 0 && mates_within(root_moves[0].score, limits.mate)) break;
    }
  } catch (const AbortSearch&) {
    if (is_main()) report_abort(completed_depth);
  }
  line_index = 0;
  // An interrupted line leaves its moves on the board.
  while (board.st != root) undo(board);
  const RootMove& best = root_moves[0];
  return {best.move, best.line_length > 1 ? best.line[1] : Move(0), best.score, completed_depth};
}
