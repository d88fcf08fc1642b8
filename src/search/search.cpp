// The principal-variation alpha-beta search.
#include "search/search.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "eval/eval.h"
#include "search/movesort.h"
#include "search/searcher.h"
#include "search/selectivity.h"
#include "search/tablebase.h"

namespace {

// Internal iterative deepening needs this much depth.
constexpr int IID_DEPTH_PV = 4;
constexpr int IID_DEPTH_OTHER = 7;
// A table's answer holds at any depth: it is stored at the deepest an entry keeps.
constexpr int TB_ENTRY_DEPTH = INT8_MAX;

// The tables know positions without castling rights just after a capture or
// pawn move (the library asks for a fifty-move counter of 0).
bool probes_tables(const Searcher& s, const Board& b, int depth) {
  return popcount(b.st->occ) <= s.shared.probe_pieces && b.st->rule50 == 0 && b.st->crights == 0 &&
         depth >= s.shared.settings.syzygy_probe_depth;
}

// A table's result as a score at the ply and the bound it is: a win may be a
// mate, a loss a quicker mate. With the fifty-move rule a spoilt win or loss
// is a draw, a point better or worse than one.
std::pair<int, Bound> table_score(const Searcher& s, TableResult result, int ply) {
  const bool fifty_move_rule = s.shared.settings.syzygy_50_move_rule;
  switch (result) {
    case TableResult::Win: return {TB_WIN_SCORE - ply, Bound::Lower};
    case TableResult::Loss: return {ply - TB_WIN_SCORE, Bound::Upper};
    case TableResult::CursedWin:
      return fifty_move_rule ? std::pair{s.draw_score() + 1, Bound::Exact} : std::pair{TB_WIN_SCORE - ply, Bound::Lower};
    case TableResult::BlessedLoss:
      return fifty_move_rule ? std::pair{s.draw_score() - 1, Bound::Exact} : std::pair{ply - TB_WIN_SCORE, Bound::Upper};
    case TableResult::Draw: break;
  }
  return {s.draw_score(), Bound::Exact};
}

void update_memories(Searcher& s, MoveSorter& sorter, SearchStack* ss, int depth, Bitboard hanging) {
  const Board& b = s.board;
  const Move best = ss->best_move;
  if (best != ss->killer[0]) {
    ss->killer[1] = ss->killer[0];
    ss->killer[0] = best;
  }
  int bonus = std::min(depth * depth, HISTORY_LIMIT);
  if (hanging) bonus >>= 1;
  while (const Move m = sorter.previous())
    if (!is_tactical(b, m)) s.history.update(b, m, m == best ? bonus : -bonus);
  store_refutation(s.refutations, refutation_key(b), best);
}

}  // namespace

int search(Searcher& s, int alpha, int beta, int depth, NodeType type, SearchStack* ss, Move* pv) {
  if (depth <= 0 || ss->ply >= MAX_DEPTH) return qsearch(s, alpha, beta, depth, type, ss, pv);

  Board& b = s.board;
  TranspositionTable& tt = *s.shared.table;
  const uint64_t key = tt_key(b);
  prefetch_refutation(s.refutations, refutation_key(b));
  // The null move's child evaluates nothing before it reads its bucket, so
  // that bucket is fetched now, wherever a null move may follow.
  if (type != PV && !ss->skip_null && !b.st->checkers) tt.prefetch(tt_key_after_null(b));
  // The children's line. Clearing its first entry is enough: a line is read up
  // to its first 0, and only after a child has written its own.
  Move child_pv[MAX_PLY];
  child_pv[0] = 0;
  if (type == PV) pv[0] = 0;
  s.count_node();

  const int ply = ss->ply;
  s.seldepth = std::max(s.seldepth, ply + 1);
  Node node;
  node.in_check = b.st->checkers != 0;
  const int alpha0 = alpha;
  int best = -INF_SCORE;
  ss->best_move = 0;

  // The root is searched even when drawn: it is asked for a move.
  node.root = ply == 0;
  if (!node.root && drawn_by_rule(b)) return s.draw_score();

  alpha = std::max(alpha, ply - MATE_SCORE);
  beta = std::min(beta, MATE_SCORE - 1 - ply);
  if (alpha >= beta) return alpha;

  const Bitboard hanging = hanging_pieces(b);
  // As in the quiescence search, evaluated while the table's line arrives.
  const int own_eval = s.node_eval(ss, node.in_check);
  const std::optional<TTEntry> entry = tt.probe(key);
  const bool entry_has_move = entry && entry->move && entry->depth >= 1;
  if (entry) {
    if (!node.root && can_return_tt(type == PV, *entry, depth, beta, ply)) {
      tt.refresh(key);
      return score_from_tt(entry->score, ply);
    }
    ss->eval = entry->eval;
    ss->best_move = entry->move;
  } else {
    ss->eval = own_eval;
  }

  // A table's bound that does not end the node bounds what its search may return.
  int max_score = INF_SCORE;
  if (!node.root && probes_tables(s, b, depth)) {
    if (const std::optional<TableResult> result = probe_wdl(b)) {
      s.count_tb_hit();
      const auto [value, bound] = table_score(s, *result, ply);
      if (bound == Bound::Exact || (bound == Bound::Lower ? value >= beta : value <= alpha)) {
        tt.store(key, bound, TB_ENTRY_DEPTH, score_to_tt(value, ply), ss->eval, 0);
        return value;
      }
      if (type == PV && bound == Bound::Lower) {
        best = value;
        alpha = std::max(alpha, value);
      }
      if (type == PV && bound == Bound::Upper) max_score = value;
    }
  }

  node.alpha = alpha;
  node.beta = beta;
  node.depth = depth;
  node.type = node.running = type;
  node.adjusted = adjusted_eval(b, ss->eval, hanging);
  node.ss = ss;
  node.child_pv = child_pv;
  int score;
  if (prune_node(s, node, score)) return score;
  depth = node.depth;

  if (!entry_has_move && depth >= (type == PV ? IID_DEPTH_PV : IID_DEPTH_OTHER)) {
    ss->skip_null = true;
    search(s, alpha, beta, type == PV ? depth - 2 : depth / 2, type, ss, pv);
    ss->skip_null = false;
  }

  MoveSorter sorter;
  sorter.init(b, depth, ss, s.history, &s.refutations);
  node.refutation = sorter.refutation_move;
  node.single_reply = sorter.count == 1;
  node.quiet_count = 0;
  node.move_count_limit = depth * (2 * depth - 1) / 2 + 2;
  int moves = 0;

  while (node.alpha < beta) {
    const Move move = sorter.next();
    ss->current_move = move;
    if (!move) break;
    if (node.root && !s.searches_at_root(move)) continue;
    const bool first = ++moves == 1;
    if (node.root) s.report_current_move(move, moves + s.line_index, depth);
    // The child's first reads are on their way while the move is looked at and made.
    s.prefetch_child(move);

    ExchangeValue exchange = sorter.exchange();
    const int check = gives_check(b, move);
    const MoveRule rule = move_rule(b, s.history, node, move, check, exchange, first);
    if (rule.pruned) {
      best = std::max(best, std::min(node.adjusted + exchange(), node.alpha));
      continue;
    }
    ss->reduction = rule.reduction;

    play(b, move);
    if (first) {
      score = -search(s, -beta, -node.alpha, rule.new_depth, child_type(node.running), ss + 1, child_pv);
    } else {
      if (node.running == Cut) node.running = All;
      const int child_alpha = -node.alpha - 1, child_beta = -node.alpha;
      score = -search(s, child_alpha, child_beta, rule.new_depth - rule.reduction, Cut, ss + 1, child_pv);
      if (score > node.alpha && rule.reduction)
        score = -search(s, child_alpha, child_beta, rule.new_depth, All, ss + 1, child_pv);
      if (node.running == PV && score > node.alpha)
        score = -search(s, -beta, -node.alpha, rule.new_depth, PV, ss + 1, child_pv);
    }
    undo(b);

    if (score <= best) continue;
    best = score;
    ss->best_move = move;
    if (score > node.alpha) {
      node.alpha = score;
      if (node.running == PV) update_pv(pv, move, child_pv, MAX_PLY + 1 - ply);
      // Only a move proven better than alpha replaces the root's best.
      if (node.root) s.prove_root_move(move, score, beta, pv);
    }
  }

  if (sorter.count == 0) return node.in_check ? ply - MATE_SCORE : s.draw_score();
  best = std::min(best, max_score);

  if (!node.root || !s.root_is_restricted())
    tt.store(key, bound_of(best, alpha0, beta), depth, score_to_tt(best, ply), ss->eval, ss->best_move);
  if (ss->best_move && !is_tactical(b, ss->best_move)) update_memories(s, sorter, ss, depth, hanging);
  return best;
}
