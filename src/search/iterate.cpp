// Iterative deepening, aspiration windows, time per iteration and the info lines.
#include <cstdlib>
#include <iostream>
#include <string>

#include "search/movesort.h"
#include "search/searcher.h"

namespace {

constexpr int MAX_DEPTH = 127;
constexpr int ASPIRATION_DEPTH = 5;
constexpr int ASPIRATION_DELTA = 16;
constexpr int PV_LENGTH = MAX_PLY + 1;

std::string score_text(int score) {
  if (std::abs(score) < MATE_RANGE) return "cp " + std::to_string(score);
  const int moves = score > 0 ? (MATE_SCORE + 1 - score) / 2 : (-MATE_SCORE - 1 - score) / 2;
  return "mate " + std::to_string(moves);
}

void print_pv(const Move* pv) {
  std::cout << " pv";
  for (int i = 0; i < PV_LENGTH && pv[i]; ++i) std::cout << ' ' << move_to_text(pv[i]);
  std::cout << std::endl;
}

int64_t millis_since(SearchClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SearchClock::now() - start).count();
}

}  // namespace

uint64_t SearchShared::total_nodes() const {
  uint64_t total = 0;
  for (const Searcher* s : searchers) total += s->nodes.load(std::memory_order_relaxed);
  return total;
}

void Searcher::print_info_start(int score, int depth) const {
  std::cout << "info score " << score_text(score) << " depth " << depth << " nodes " << shared.total_nodes()
            << " time " << millis_since(shared.start);
}

void Searcher::check_limits() {
  if (!is_main()) {
    if (shared.finished.load(std::memory_order_relaxed)) throw AbortSearch();
    return;
  }
  SearchSignals& signals = *shared.signals;
  if (shared.input) shared.input->poll(signals);
  if (!abort_allowed) return;
  if (shared.limits.nodes && shared.total_nodes() >= shared.limits.nodes) throw AbortSearch();
  if (time_limit && !signals.pondering && millis_since(signals.budget_start) > time_limit) throw AbortSearch();
  if (signals.stop) throw AbortSearch();
}

SearchResult Searcher::iterate() {
  for (int i = 0; i <= MAX_PLY; ++i) {
    stack[i] = {};
    stack[i].ply = i;
  }
  nodes = 0;
  abort_allowed = !is_main();
  root_ponder_move = root_best_move = 0;
  best_move_changed = false;
  history.clear();
  board.root_st = board.st;
  Move pv[PV_LENGTH] = {};

  const SearchLimits& limits = shared.limits;
  if (limits.depth < 0) return {};
  const int max_depth = limits.depth >= 1 && limits.depth < MAX_DEPTH ? limits.depth : MAX_DEPTH;
  GameState* const root = board.st;

  int alpha = -INF_SCORE, beta = INF_SCORE;
  try {
    for (int depth = 1; depth <= max_depth; ++depth) {
      time_limit = best_move_changed ? shared.budget.extended : shared.budget.normal;
      // A winning capture needs less thought; a limit of 1 ms stays a limit.
      if (root_best_move && see(board, root_best_move) > 0 && time_limit > 1) time_limit /= 2;
      best_move_changed = false;
      int delta = ASPIRATION_DELTA;
      int score;
      for (;;) {
        if (is_main()) abort_allowed = depth > 1;
        score = search(*this, alpha, beta, depth, PV, stack, pv);
        if (is_main()) print_info_start(score, depth);
        if (score <= alpha) {
          alpha -= delta;
          if (is_main()) std::cout << " upperbound" << std::endl;
        } else if (score >= beta) {
          beta += delta;
          if (is_main()) std::cout << " lowerbound" << std::endl;
        } else {
          break;
        }
        delta *= 2;
        time_limit = shared.budget.extended;
      }
      if (depth >= ASPIRATION_DEPTH - 1 && std::abs(score) < MATE_RANGE) {
        alpha = score - delta;
        beta = score + delta;
      }
      if (is_main()) print_pv(pv);
    }
  } catch (const AbortSearch&) {
  } catch (const ForcedMove&) {
    root_best_move = stack[0].best_move;
  }
  // An interrupted line leaves its moves on the board.
  while (board.st != root) undo(board);
  return {root_best_move, root_ponder_move};
}
