// Inside the evaluation: the context every term writes into, the records the
// terms are run with, the terms, and the tables they share. The rest of the
// engine sees only eval.h.
#pragma once

#include <algorithm>
#include <array>

#include "board/board.h"
#include "board/psq.h"
#include "eval/eval.h"

// Built by evaluate() on its stack; each term adds to acc[us] for the colour
// it is computing.
struct EvalContext {
  int32_t scale;  // sixteenths
  const Board* board;
  ScorePair acc[2];
  Color us, them;
  Square our_king, their_king;
  Bitboard our_pawns, their_pawns;
};

inline void set_side(EvalContext& ctx, Color c) {
  const Board& b = *ctx.board;
  ctx.us = c;
  ctx.them = c ^ 1;
  ctx.our_king = b.king_sq[c];
  ctx.their_king = b.king_sq[c ^ 1];
  ctx.our_pawns = pieces(b, c, PAWN);
  ctx.their_pawns = pieces(b, c ^ 1, PAWN);
}

// Non-pawn opening material of both sides at full phase.
constexpr int PHASE_MATERIAL = 6820;

// Not clamped: with promoted material the endgame weight goes negative.
inline int game_phase(const Board& b) {
  return (b.st->piece_psq[WHITE] + b.st->piece_psq[BLACK]) * FULL_PHASE / PHASE_MATERIAL;
}

inline int blend(ScorePair s, int phase) { return (s.op * phase + s.eg * (FULL_PHASE - phase)) / FULL_PHASE; }

inline int apply_scale(int value, int scale) { return value * scale / FULL_SCALE; }

// The driver and the pawn terms are templates of the record they run with:
// evaluate()'s records nothing, and every call to it compiles away, where a
// pointer to a record in the context would be tested at every term.
struct NoRecord {
  // Whether the pawn terms are wanted by colour, which the pawn cache does not keep.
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

constexpr int relative_rank(Color c, Square s) { return c == WHITE ? rank_of(s) : 7 - rank_of(s); }
// The step from a square to the one ahead of it, for colour c.
constexpr int forward(Color c) { return c == WHITE ? 8 : -8; }

// Material keys: n pieces of type t and colour c in the 4-bit counter fields.
constexpr uint64_t material_count(Color c, PieceType t, int n = 1) { return uint64_t(n) << (4 * (2 * t + c)); }
constexpr int count_of(uint64_t material_key, Color c, PieceType t) { return (material_key >> (4 * (2 * t + c))) & 15; }
constexpr uint64_t BARE_KINGS = material_count(WHITE, KING) | material_count(BLACK, KING);
// Endings known by their exact material, indexed by the colour of the strong side.
constexpr uint64_t KPK[2] = {BARE_KINGS | material_count(WHITE, PAWN), BARE_KINGS | material_count(BLACK, PAWN)};
constexpr uint64_t KBPK[2] = {KPK[WHITE] | material_count(WHITE, BISHOP), KPK[BLACK] | material_count(BLACK, BISHOP)};
constexpr uint64_t KBNK[2] = {BARE_KINGS | material_count(WHITE, BISHOP) | material_count(WHITE, KNIGHT),
                              BARE_KINGS | material_count(BLACK, BISHOP) | material_count(BLACK, KNIGHT)};

// eval.cpp: the driver, the material terms and the blend.
void eval_material(EvalContext& ctx);
void eval_piece_pairs(EvalContext& ctx);
int interpolate(const EvalContext& ctx);

// pawns.cpp: the terms of the pawns and the kings alone, cached by pawn key,
// then the passed pawns against the pieces.

// Both colours' terms of the pawns and the kings, for NoRecord and
// TermRecord; returns the passed pawns.
template <class Record>
Bitboard pawn_terms(EvalContext& ctx, Record& record);
// The same terms read from the cache, or computed into it.
Bitboard cached_pawn_terms(EvalContext& ctx, PawnCache& pawns);
void king_shelter(EvalContext& ctx);
// The passed pawns of a colour and their value, which pawn_structure() finds
// and leaves to its caller to add, as a term of their own.
struct PassedPawns {
  Bitboard pawns;
  ScorePair value;
};
PassedPawns pawn_structure(EvalContext& ctx);
void passed_pawn_value(const EvalContext& ctx, Square sq, ScorePair& out);
// The passed pawns of both colours against the pieces: not cached.
void passed_pawn_paths(EvalContext& ctx, Bitboard passed);

// pieces.cpp: mobility, king safety, rooks, trapped pieces and threats.
// king_exposure[c][s]: the distance from s to the nearer of b1 and e1, of b8
// and e8 for Black.
inline constexpr auto king_exposure = [] {
  std::array<std::array<int, 64>, 2> exposure{};
  for (Square s = 0; s < 64; ++s) {
    exposure[WHITE][s] = std::min(distance[s][B1], distance[s][E1]);
    exposure[BLACK][s] = std::min(distance[s][B8], distance[s][E8]);
  }
  return exposure;
}();
void eval_mobility(EvalContext& ctx);
void eval_king_safety(EvalContext& ctx);
void eval_rooks(EvalContext& ctx);
void eval_trapped_pieces(EvalContext& ctx);
void eval_threats(EvalContext& ctx);

// endgame.cpp: drawish material and a few endings the general terms misjudge.
// Sets ctx.scale, and says why.
ScaleCause compute_scale(EvalContext& ctx);
bool kbpk_is_draw(const Board& b);
void eval_kbnk(EvalContext& ctx);

// kpk.cpp: the king and pawn against king bitbase.
constexpr int KPK_SIZE = 196608;
extern uint64_t kpk_bitbase[KPK_SIZE / 64];
void build_kpk_bitbase();
bool kpk_is_draw(const Board& b);
