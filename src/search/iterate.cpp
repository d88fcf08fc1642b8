// Iterative deepening, aspiration windows, time per iteration and the info lines.
#include "search/iterate.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "front/poll.h"
#include "search/movesort.h"
#include "search/search.h"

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

void print_info_start(int score, int depth) {
  std::cout << "info score " << score_text(score) << " depth " << depth << " nodes " << node_count << " time "
            << elapsed_micros() / 1000;
}

void print_pv(const Move* pv) {
  std::cout << " pv";
  for (int i = 0; i < PV_LENGTH && pv[i]; ++i) std::cout << ' ' << move_to_text(pv[i]);
  std::cout << std::endl;
}

uint32_t search_result() { return uint32_t(root_ponder_move) << 16 | root_best_move; }

}  // namespace

uint32_t search_position(Board& b, const SearchLimits& limits) {
  search_start = budget_start = SearchClock::now();
  SearchStack stack[MAX_PLY + 1] = {};
  for (int i = 0; i <= MAX_PLY; ++i) stack[i].ply = i;
  node_count = 0;
  node_limit = limits.nodes;
  abort_allowed = false;
  allocate_time(limits);
  root_ponder_move = root_best_move = 0;
  best_move_changed = false;
  clear_history();
  tt.new_search();
  b.root_st = b.st;
  draw_score[b.turn] = -limits.contempt;
  draw_score[b.turn ^ 1] = limits.contempt;
  Move pv[PV_LENGTH] = {};

  if (limits.depth < 0) return 0;
  const int max_depth = limits.depth >= 1 && limits.depth < MAX_DEPTH ? limits.depth : MAX_DEPTH;
  GameState* const root = b.st;

  int alpha = -INF_SCORE, beta = INF_SCORE;
  try {
    for (int depth = 1; depth <= max_depth; ++depth) {
      time_limit = time_budgets[best_move_changed ? 1 : 0];
      // A winning capture needs less thought; a limit of 1 ms stays a limit.
      if (root_best_move && see(b, root_best_move) > 0 && time_limit > 1) time_limit /= 2;
      best_move_changed = false;
      int delta = ASPIRATION_DELTA;
      int score;
      for (;;) {
        abort_allowed = depth > 1;
        score = search(b, alpha, beta, depth, PV, stack, pv);
        print_info_start(score, depth);
        if (score <= alpha) {
          alpha -= delta;
          std::cout << " upperbound" << std::endl;
        } else if (score >= beta) {
          beta += delta;
          std::cout << " lowerbound" << std::endl;
        } else {
          break;
        }
        delta *= 2;
        time_limit = time_budgets[1];
      }
      if (depth >= ASPIRATION_DEPTH - 1 && std::abs(score) < MATE_RANGE) {
        alpha = score - delta;
        beta = score + delta;
      }
      print_pv(pv);
    }
  } catch (const AbortSearch&) {
  } catch (const ForcedMove&) {
    root_best_move = stack[0].best_move;
  }
  // An interrupted line leaves its moves on the Board.
  while (b.st != root) undo(b);
  return search_result();
}
