// The evaluation driver: terms per colour into two accumulators, then the
// opening and endgame differences blended by the game phase.
#include "eval/eval.h"

namespace {

struct EvalContext {
  int32_t scale;  // sixteenths
  const Board* board;
  ScorePair acc[2];
  Color us, them;
  Square our_king, their_king;
  Bitboard our_pawns, their_pawns;
};

constexpr ScorePair BISHOP_PAIR = {40, 60};
constexpr ScorePair ROOK_PAIR = {12, 12};
// Non-pawn opening material of both sides at full phase.
constexpr int PHASE_MATERIAL = 6820;

void eval_material(EvalContext& ctx) {
  const Board& b = *ctx.board;
  ctx.acc[ctx.us] += b.st->psq[ctx.us];
  if (several(pieces(b, ctx.us, BISHOP))) ctx.acc[ctx.us] += BISHOP_PAIR;
  if (several(pieces(b, ctx.us, ROOK))) ctx.acc[ctx.us] -= ROOK_PAIR;
}

int interpolate(const EvalContext& ctx) {
  const Board& b = *ctx.board;
  const Color stm = b.turn, opp = stm ^ 1;
  const int phase = (b.st->piece_psq[WHITE] + b.st->piece_psq[BLACK]) * 1024 / PHASE_MATERIAL;
  const ScorePair diff = ctx.acc[stm] - ctx.acc[opp];
  const int v = (diff.op * phase + diff.eg * (1024 - phase)) / 1024;
  return v * ctx.scale / 16;
}

}  // namespace

void init_eval_tables() {}

int evaluate(const Board& b) {
  EvalContext ctx{};
  ctx.scale = 16;
  ctx.board = &b;
  for (Color c : {WHITE, BLACK}) {
    ctx.us = c;
    ctx.them = c ^ 1;
    ctx.our_king = b.king_sq[c];
    ctx.their_king = b.king_sq[c ^ 1];
    ctx.our_pawns = pieces(b, c, PAWN);
    ctx.their_pawns = pieces(b, c ^ 1, PAWN);
    eval_material(ctx);
  }
  return interpolate(ctx);
}
