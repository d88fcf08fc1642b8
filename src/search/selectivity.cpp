// Which nodes end early, and which moves are extended, pruned or reduced.
#include "search/selectivity.h"

#include <cstdlib>

#include "search/movesort.h"
#include "search/searcher.h"

namespace {

// Indexed by remaining depth 1 to 3.
constexpr int SHALLOW_DEPTH = 3;
// Entry 0 is never read here, since a node at depth 0 or below has already gone to the quiescence
// search. At depth 2 with beta 50, an adjusted evaluation of 380 or more ends the node.
constexpr int EVAL_PRUNING_MARGIN[SHALLOW_DEPTH + 1] = {0, 100, 330, 1000};
constexpr int RAZORING_MARGIN[SHALLOW_DEPTH + 1] = {0, 200, 250, 300};

constexpr int NULL_MOVE_BASE_REDUCTION = 3;
// Standing this far above beta earns the null move one more ply of reduction.
constexpr int NULL_MOVE_EXTRA_MARGIN = 80;

constexpr int MOVE_COUNT_PRUNING_DEPTH = 6;

// The threat test counts opening material, an empty square worth less than any piece.
constexpr PhaseValues THREAT_VALUE = opening_value;

// Near-mate bounds are kept out, as a margin in evaluation points means nothing against a mate
// score.
bool shallow_gate(const Node& node) {
  return node.depth <= SHALLOW_DEPTH && node.type != PV && !node.in_check && std::abs(node.beta) < MATE_RANGE;
}

}  // namespace

// A failed razoring or null-move try also writes `score`, so it holds a result only when this
// returns true. The caller must read node.depth back afterwards.
bool prune_node(Searcher& s, Node& node, int& score) {
  Board& b = s.board;
  SearchStack* ss = node.ss;
  const bool has_pieces = b.st->piece_psq[b.turn] != 0;

  if (shallow_gate(node)) {
    if (has_pieces && node.adjusted >= node.beta + EVAL_PRUNING_MARGIN[node.depth]) {
      score = node.adjusted;
      return true;
    }
    // At depth 1 with beta 100 the target is -100. An evaluation of -150 is then checked by a
    // quiescence search of this same position, no move made, and a result of -101 or less ends the
    // node.
    const int target = node.beta - RAZORING_MARGIN[node.depth];
    if (ss->eval < target) {
      score = qsearch(s, target - 1, target, 0, All, ss + 1, node.child_pv);
      if (score < target) return true;
    }
  }

  node.threat = 0;
  if (ss->eval >= node.beta && !ss->skip_null && node.type != PV && !node.in_check &&
      std::abs(node.beta) < MATE_RANGE && has_pieces) {
    // At depth 8 with an evaluation 90 above beta, r is 3 + 2 + 1 = 6, which leaves the reply 2
    // plies.
    const int r = NULL_MOVE_BASE_REDUCTION + node.depth / 4 + (ss->eval >= node.beta + NULL_MOVE_EXTRA_MARGIN);
    // The flag makes the child negate this node's evaluation. It must be cleared again, because
    // the children of real moves use the same record.
    play(b, 0);
    (ss + 1)->null_child = true;
    score = -search(s, -node.beta, -node.alpha, node.depth - r, All, ss + 1, node.child_pv);
    (ss + 1)->null_child = false;
    undo(b);
    if (score >= node.beta) {
      // A mate or a tablebase win found by passing proves nothing about the moves.
      if (score >= TB_RANGE) score = node.beta;
      return true;
    }
    // Read now, before the first real move's search overwrites that record.
    node.threat = (ss + 1)->best_move;
    if (score <= -MATE_RANGE && (ss - 1)->reduction != 0) node.depth += 1;
  }
  return false;
}

MoveRule move_rule(const Board& b, const History& history, Node& node, Move m, int check, ExchangeValue& exchange,
                   bool first) {
  MoveRule rule;
  // The exchange value is asked for last in each test: most quiet moves need it nowhere.
  const bool extend = check == 2 || (check == 1 && exchange() >= 0) || node.single_reply;
  rule.new_depth = extend ? node.depth : node.depth - 1;

  const bool tactical = is_tactical(b, m);
  const SearchStack* ss = node.ss;
  const bool dangerous = check != 0 || m == ss->killer[0] || m == ss->killer[1] || m == node.refutation ||
                         (is_passed_push(b, m) && exchange() >= 0) || move_kind(m) == CASTLING;

  rule.pruned = false;
  if (!tactical && !dangerous && !node.in_check && !node.root) {
    // At depth 3 the limit is 9, so late quiet moves go once ten bad ones were counted. Only a
    // move that loses no material and parries the threat is spared.
    if (node.depth <= MOVE_COUNT_PRUNING_DEPTH && node.running != PV && node.quiet_count > node.move_count_limit &&
        node.alpha >= 1 - MATE_RANGE)
      rule.pruned = !(exchange() >= 0 && refutes_threat(b, m, node.threat));
    else
      rule.pruned = rule.new_depth <= 1 && exchange() < 0;
  }

  rule.reduction = 0;
  if (rule.pruned || first || dangerous) return rule;
  const bool bad_capture = tactical && exchange() < 0;
  const int32_t rating = history.of(b, m);
  const bool bad_quiet = !tactical && (rating < 0 || (rating == 0 && exchange() < 0));
  if (bad_capture) {
    rule.reduction = 1;
  } else if (bad_quiet) {
    ++node.quiet_count;
    // At depth 4 an All node reduces its first four bad quiet moves by 1 and later ones by 2; a
    // Cut node starts one move sooner.
    const int threshold = 8 / node.depth + 2 + (node.type != Cut);
    rule.reduction = node.quiet_count >= threshold ? 2 : 1;
  }
  // A reduction that would leave only the quiescence search is dropped entirely, not shortened.
  if (rule.new_depth - rule.reduction <= 0) rule.reduction = 0;
  return rule;
}

bool is_passed_push(const Board& b, Move m) {
  const Square to = move_to(m);
  const Color us = b.turn;
  if (b.piece_on[move_from(m)] != PAWN) return false;
  const bool enemy_half = us == WHITE ? rank_of(to) >= 4 : rank_of(to) <= 3;
  return enemy_half && !(pieces(b, us ^ 1, PAWN) & pawn_attack_span[us][to]) &&
         !(b.by_type[PAWN] & file_ahead[us][to]);
}

// Expects the board before m is played, with the threatening piece still on its square.
bool refutes_threat(const Board& b, Move m, Move threat) {
  if (!threat) return false;
  const Square threat_from = move_from(threat), threat_to = move_to(threat);
  const Square mf = move_from(m), mt = move_to(m);
  if (mf == threat_to) return true;
  if (segment[threat_from][threat_to] & bit(mt)) return true;
  // Defending does not help when the target is worth more than its attacker.
  if (THREAT_VALUE[b.piece_on[threat_to]] > THREAT_VALUE[b.piece_on[threat_from]]) return false;
  // The piece arriving on mt defends the threatened square.
  const PieceType piece = move_kind(m) == PROMOTION ? promotion_type(m) : b.piece_on[mf];
  return attacks_square(b.turn, piece, mt, threat_to, b.st->occ);
}
