// The evaluation driver: terms per colour into two accumulators, then the
// opening and endgame differences blended by the game phase.
#include "eval/eval.h"

#include "eval/terms.h"

namespace {

constexpr ScorePair BISHOP_PAIR = {40, 60};
constexpr ScorePair ROOK_PAIR = {12, 12};
// Non-pawn opening material of both sides at full phase.
constexpr int PHASE_MATERIAL = 6820;

// The pawn terms of both colours, which read only the pawns and the kings;
// returns the passed pawns they found.
Bitboard pawn_terms(EvalContext& ctx) {
  Bitboard passed = 0;
  for (Color c : {WHITE, BLACK}) {
    set_side(ctx, c);
    king_shelter(ctx);
    const Bitboard ours = pawn_structure(ctx);
    passed_pawns(ctx, ours);
    passed |= ours;
  }
  return passed;
}

// The pawn terms read from the cache, or computed into it: an entry keeps
// White's terms less Black's, and the passed pawns of both.
Bitboard cached_pawn_terms(EvalContext& ctx, PawnCache& pawns) {
  const Board& b = *ctx.board;
  const uint64_t key = pawn_entry_key(b);
  PawnEntry& entry = pawns.entry(b);
  if (entry.key == key) {
    ctx.acc[WHITE] += entry.score;
    return entry.passed;
  }
  const ScorePair before = ctx.acc[WHITE] - ctx.acc[BLACK];
  const Bitboard passed = pawn_terms(ctx);
  entry.key = key;
  entry.score = ctx.acc[WHITE] - ctx.acc[BLACK] - before;
  entry.passed = passed;
  return passed;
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
  compute_scale(ctx);

  const uint64_t material = b.st->material_key;
  if (material == KPK[WHITE] || material == KPK[BLACK]) {
    if (kpk_is_draw(b)) return 0;
  } else if (material == KBPK[WHITE] || material == KBPK[BLACK]) {
    if (kbpk_is_draw(b)) return 0;
  } else if (material == KBNK[WHITE] || material == KBNK[BLACK]) {
    eval_kbnk(ctx);
  }

  passed_pawn_paths(ctx, cached_pawn_terms(ctx, pawns));
  for (Color c : {WHITE, BLACK}) {
    set_side(ctx, c);
    eval_material(ctx);
    eval_piece_pairs(ctx);
    eval_mobility(ctx);
    eval_king_safety(ctx);
    eval_rooks(ctx);
    eval_trapped_pieces(ctx);
    eval_threats(ctx);
  }
  return interpolate(ctx);
}
