// The evaluation driver: terms per colour into two accumulators, then the
// opening and endgame differences blended by the game phase.
#include "eval/eval.h"

#include "eval/terms.h"

namespace {

constexpr ScorePair BISHOP_PAIR = {40, 60};
constexpr ScorePair ROOK_PAIR = {12, 12};
// Non-pawn opening material of both sides at full phase.
constexpr int PHASE_MATERIAL = 6820;

}  // namespace

void eval_material(EvalContext& ctx) {
  const Board& b = *ctx.board;
  ctx.acc[ctx.us] += b.st->psq[ctx.us];
  if (several(pieces(b, ctx.us, BISHOP))) ctx.acc[ctx.us] += BISHOP_PAIR;
  if (several(pieces(b, ctx.us, ROOK))) ctx.acc[ctx.us] -= ROOK_PAIR;
}

int interpolate(const EvalContext& ctx) {
  const Board& b = *ctx.board;
  const Color stm = b.turn, opp = stm ^ 1;
  // Not clamped: with promoted material the endgame weight goes negative.
  const int phase = (b.st->piece_psq[WHITE] + b.st->piece_psq[BLACK]) * 1024 / PHASE_MATERIAL;
  const ScorePair diff = ctx.acc[stm] - ctx.acc[opp];
  const int v = (diff.op * phase + diff.eg * (1024 - phase)) / 1024;
  return v * ctx.scale / 16;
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
  EvalContext ctx{};
  ctx.scale = 16;
  ctx.board = &b;
  ctx.pawns = &pawns;
  compute_scale(ctx);

  const uint64_t material = b.st->material_key;
  if (material == KPK[WHITE] || material == KPK[BLACK]) {
    if (kpk_is_draw(b)) return 0;
  } else if (material == KBPK[WHITE] || material == KBPK[BLACK]) {
    if (kbpk_is_draw(b)) return 0;
  } else if (material == KBNK[WHITE] || material == KBNK[BLACK]) {
    eval_kbnk(ctx);
  }

  eval_pawns(ctx);
  for (Color c : {WHITE, BLACK}) {
    set_side(ctx, c);
    eval_material(ctx);
    eval_mobility(ctx);
    eval_king_safety(ctx);
    eval_pieces(ctx);
  }
  return interpolate(ctx);
}
