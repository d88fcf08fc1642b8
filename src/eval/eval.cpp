// The evaluation driver: terms per colour into two accumulators, then the
// opening and endgame differences blended by the game phase. One template
// runs the terms for evaluate() and, with a record of each term, for
// explain_evaluation(), so the two cannot come apart.
#include "eval/eval.h"

#include "eval/terms.h"

namespace {

constexpr ScorePair BISHOP_PAIR = {40, 60};
constexpr ScorePair ROOK_PAIR = {12, 12};

// `pawns` is read only by a record that wants no pawn terms by colour.
template <class Record>
int evaluate_with(const Board& b, PawnCache* pawns, Record& record) {
  EvalContext ctx{};
  ctx.scale = FULL_SCALE;
  ctx.board = &b;
  record.scale_cause(compute_scale(ctx));

  const uint64_t material = b.st->material_key;
  if (material == KPK[WHITE] || material == KPK[BLACK]) {
    const bool drawn = kpk_is_draw(b);
    record.ending(SpecialEnding::KPK, drawn);
    if (drawn) return 0;
  } else if (material == KBPK[WHITE] || material == KBPK[BLACK]) {
    const bool drawn = kbpk_is_draw(b);
    record.ending(SpecialEnding::KBPK, drawn);
    if (drawn) return 0;
  } else if (material == KBNK[WHITE] || material == KBNK[BLACK]) {
    record.ending(SpecialEnding::KBNK, false);
    eval_kbnk(ctx);
    record.credit(EvalTerm::KBNK_CORNER, ctx);
  }

  Bitboard passed;
  if constexpr (Record::BY_COLOUR)
    passed = pawn_terms(ctx, record);
  else
    passed = cached_pawn_terms(ctx, *pawns);
  passed_pawn_paths(ctx, passed);
  record.credit(EvalTerm::PASSED_PAWN_PATHS, ctx);

  for (Color c : {WHITE, BLACK}) {
    set_side(ctx, c);
    eval_material(ctx);
    record.credit(EvalTerm::MATERIAL, ctx);
    eval_piece_pairs(ctx);
    record.credit(EvalTerm::PIECE_PAIRS, ctx);
    eval_mobility(ctx);
    record.credit(EvalTerm::MOBILITY, ctx);
    eval_king_safety(ctx);
    record.credit(EvalTerm::KING_SAFETY, ctx);
    eval_rooks(ctx);
    record.credit(EvalTerm::ROOKS, ctx);
    eval_trapped_pieces(ctx);
    record.credit(EvalTerm::TRAPPED_PIECES, ctx);
    eval_threats(ctx);
    record.credit(EvalTerm::THREATS, ctx);
  }
  record.interpolation(ctx);
  return interpolate(ctx);
}

}  // namespace

void eval_material(EvalContext& ctx) { ctx.acc[ctx.us] += ctx.board->st->psq[ctx.us]; }

void eval_piece_pairs(EvalContext& ctx) {
  const Board& b = *ctx.board;
  if (several(pieces(b, ctx.us, BISHOP))) ctx.acc[ctx.us] += BISHOP_PAIR;
  if (several(pieces(b, ctx.us, ROOK))) ctx.acc[ctx.us] -= ROOK_PAIR;
}

int interpolate(const EvalContext& ctx) {
  const Board& b = *ctx.board;
  const Color stm = b.turn, opp = stm ^ 1;
  return apply_scale(blend(ctx.acc[stm] - ctx.acc[opp], game_phase(b)), ctx.scale);
}

void init_eval_tables() {
  build_kpk_bitbase();
}

int evaluate(const Board& b, PawnCache& pawns, EvalCache& evals) {
  const uint64_t key = eval_entry_key(b);
  EvalEntry& entry = evals.entry(key);
  if (entry.key != key) entry = {key, evaluate(b, pawns)};
  return entry.value;
}

int evaluate(const Board& b, PawnCache& pawns) {
  NoRecord none;
  return evaluate_with(b, &pawns, none);
}

EvalBreakdown explain_evaluation(const Board& b) {
  EvalBreakdown breakdown;
  TermRecord record(breakdown);
  breakdown.value = evaluate_with(b, nullptr, record);
  return breakdown;
}
