// The quiescence search: captures, promotions and (at its first ply) quiet
// checks until the position is quiet; every evasion when in check.
#include <algorithm>

#include "eval/eval.h"
#include "search/movesort.h"
#include "search/search.h"
#include "search/searcher.h"

namespace {

// The delta rule counts endgame material, an empty square at 0.
constexpr PhaseValues DELTA_VALUE = endgame_value;
constexpr int DELTA_MARGIN = 50;
// Below this depth captures are scored by their exchange value, not searched.
constexpr int LAST_SEARCHED_DEPTH = -7;

// The most material a non-checking move can win, on top of the delta base.
int material_gain(const Board& b, Move m) {
  int gain = DELTA_VALUE[b.piece_on[move_to(m)]];
  if (move_kind(m) == EN_PASSANT) gain += DELTA_VALUE[PAWN];
  if (move_kind(m) == PROMOTION) gain += DELTA_VALUE[promotion_type(m)] - SEE_VALUE[PAWN];
  return gain;
}

}  // namespace

int qsearch(Searcher& s, int alpha, int beta, int depth, NodeType type, SearchStack* ss, Move* pv) {
  Board& b = s.board;
  TranspositionTable& tt = *s.shared.table;
  const uint64_t key = tt_key(b);
  s.count_node();

  const bool in_check = b.st->checkers != 0;
  int best = -INF_SCORE;
  const int alpha0 = alpha;
  ss->best_move = 0;
  Move child_pv[MAX_PLY];  // see search(): its first entry is all that needs clearing
  child_pv[0] = 0;
  if (type == PV) pv[0] = 0;

  if (drawn_by_rule(b)) return s.draw_score();

  const int ply = ss->ply;
  s.seldepth = std::max(s.seldepth, ply + 1);
  const Bitboard hanging = hanging_pieces(b);
  // The last record: no child may be searched from here.
  if (ply >= MAX_PLY - 1) return adjusted_eval(b, evaluate(b, s.pawns, s.evals), hanging);

  // Evaluated before the table is read, so that the evaluation runs while the
  // entry's line arrives; an entry's own evaluation still wins where there is one.
  const int own_eval = s.node_eval(ss, in_check);
  if (const std::optional<TTEntry> entry = tt.probe(key)) {
    if (can_return_tt(type == PV, *entry, depth, beta, ply)) {
      tt.refresh(key);
      return score_from_tt(entry->score, ply);
    }
    ss->eval = entry->eval;
    ss->best_move = entry->move;
  } else {
    ss->eval = own_eval;
  }

  if (!in_check) {
    best = adjusted_eval(b, ss->eval, hanging);
    alpha = std::max(alpha, best);
    if (alpha >= beta) return alpha;
  }

  MoveSorter sorter;
  sorter.init(b, depth, ss, s.history, nullptr);
  const int delta_base = ss->eval + DELTA_MARGIN;

  while (alpha < beta) {
    const Move move = sorter.next();
    ss->current_move = move;
    if (!move) break;
    // As in the main search, the child's first reads are on their way while
    // the move is tested: the hint for a move pruned below costs little.
    s.prefetch_child(move);

    ExchangeValue exchange = sorter.exchange();
    const int check = gives_check(b, move);
    if (check) {
      if (!in_check && check == 1 && !exchange.at_least_zero()) continue;
    } else if (!in_check) {
      if (type != PV) {
        const int value = delta_base + material_gain(b, move);
        if (value <= alpha) {
          best = std::max(best, value);
          continue;
        }
        if (alpha >= delta_base && depth < 0 && exchange() <= 0) {
          best = std::max(best, delta_base);
          continue;
        }
      }
      if (!exchange.at_least_zero()) continue;
    }

    int score;
    if (depth >= LAST_SEARCHED_DEPTH || in_check) {
      play(b, move);
      score = -qsearch(s, -beta, -alpha, depth - 1, child_type(type), ss + 1, child_pv);
      undo(b);
    } else {
      score = exchange() + ss->eval;
    }

    if (score > best) {
      best = score;
      ss->best_move = move;
      if (score > alpha) {
        alpha = score;
        if (type == PV) update_pv(pv, move, child_pv, MAX_PLY + 1 - ply);
      }
    }
  }

  if (in_check && sorter.count == 0) return ply - MATE_SCORE;

  tt.store(key, bound_of(best, alpha0, beta), depth, score_to_tt(best, ply), ss->eval, ss->best_move);
  return best;
}
