// The evaluation driver: terms per colour into two accumulators, then the
// opening and endgame differences blended by the game phase. One template
// runs the terms for evaluate() and, with a record of each term, for
// explain_evaluation(), so the two cannot come apart. The record is a type
// rather than a pointer in the context: evaluate()'s record does nothing, and
// its calls compile away, where a pointer would be tested at every term.
#include "eval/eval.h"

#include "eval/terms.h"

namespace {

constexpr ScorePair BISHOP_PAIR = {40, 60};
constexpr ScorePair ROOK_PAIR = {12, 12};
// Non-pawn opening material of both sides at full phase.
constexpr int PHASE_MATERIAL = 6820;

// Not clamped: with promoted material the endgame weight goes negative.
int game_phase(const Board& b) {
  return (b.st->piece_psq[WHITE] + b.st->piece_psq[BLACK]) * FULL_PHASE / PHASE_MATERIAL;
}

int blend(ScorePair s, int phase) { return (s.op * phase + s.eg * (FULL_PHASE - phase)) / FULL_PHASE; }

int apply_scale(int value, int scale) { return value * scale / FULL_SCALE; }

// evaluate()'s record: none, and every call to it compiles to nothing.
struct NoRecord {
  // Whether the pawn terms are wanted by colour, which the cache does not keep.
  static constexpr bool BY_COLOUR = false;
  void credit(EvalTerm, const EvalContext&) {}
  void scale_cause(ScaleCause) {}
  void ending(SpecialEnding, bool) {}
  void interpolation(const EvalContext&) {}
};

// explain_evaluation()'s record: each term is credited with what the
// accumulators gained since the term before it.
class TermRecord {
 public:
  static constexpr bool BY_COLOUR = true;

  explicit TermRecord(EvalBreakdown& out) : out(out) {}

  void credit(EvalTerm term, const EvalContext& ctx) {
    for (Color c : {WHITE, BLACK}) {
      out.terms[int(term)][c] += ctx.acc[c] - seen[c];
      seen[c] = ctx.acc[c];
    }
    out.computed[int(term)] = true;
  }
  void scale_cause(ScaleCause cause) { out.scale_cause = cause; }
  void ending(SpecialEnding ending, bool drawn) {
    out.ending = ending;
    out.drawn = drawn;
  }
  void interpolation(const EvalContext& ctx) {
    out.scale = ctx.scale;
    out.phase = game_phase(*ctx.board);
    out.blended = blend(ctx.acc[WHITE] - ctx.acc[BLACK], out.phase);
    out.scaled = apply_scale(out.blended, ctx.scale);
  }

 private:
  EvalBreakdown& out;
  ScorePair seen[2];
};

// The pawn terms of both colours, which read only the pawns and the kings;
// returns the passed pawns they found.
template <class Record>
Bitboard pawn_terms(EvalContext& ctx, Record& record) {
  Bitboard passed = 0;
  for (Color c : {WHITE, BLACK}) {
    set_side(ctx, c);
    king_shelter(ctx);
    record.credit(EvalTerm::KING_SHELTER, ctx);
    const Bitboard ours = pawn_structure(ctx);
    record.credit(EvalTerm::PAWN_STRUCTURE, ctx);
    passed_pawns(ctx, ours);
    record.credit(EvalTerm::PASSED_PAWNS, ctx);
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
  NoRecord none;
  const Bitboard passed = pawn_terms(ctx, none);
  entry.key = key;
  entry.score = ctx.acc[WHITE] - ctx.acc[BLACK] - before;
  entry.passed = passed;
  return passed;
}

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
