// Pawn structure, king shelter and passed pawns. Whatever depends only on the
// pawns and the kings is cached by pawn key; the passed pawns are then scored
// against the rest of the position on every call.
#include <algorithm>

#include "eval/terms.h"

namespace {

// By relative rank of the own rearmost pawn on a file at the king (0: none).
constexpr int shelter_penalty[8] = {55, 0, 15, 40, 50, 55, 55, 0};
// By relative rank of the enemy pawn nearest the own first rank (0: none).
constexpr int storm_penalty[8] = {10, 0, 40, 20, 10, 0, 0, 0};
// A file at the king without any enemy pawn is open to the enemy's pieces.
constexpr int NO_STORM_PAWN = 10;

constexpr int CONNECTED_BONUS = 5;
constexpr ScorePair BACKWARD_OPEN = {16, 10};
constexpr ScorePair BACKWARD_CLOSED = {8, 10};
constexpr ScorePair ISOLATED_OPEN = {20, 20};
constexpr ScorePair ISOLATED_CLOSED = {10, 20};

// Endgame bonus of a pawn the lone king cannot catch.
constexpr int UNSTOPPABLE_PAWN = 545;

// The pawn of the set nearest colour c's first rank.
Square nearest_home(Color c, Bitboard pawns) { return c == WHITE ? lsb(pawns) : msb(pawns); }

Square promotion_square(Color c, Square s) { return make_square(file_of(s), c == WHITE ? 7 : 0); }

// How freely the passed pawn of c on sq can advance, given the pieces.
void score_passer(EvalContext& ctx, Square sq) {
  const Board& b = *ctx.board;
  const GameState& st = *b.st;
  const Color c = color_on(b, sq), o = c ^ 1;

  // Against king and pawns alone, a pawn outside the king's square promotes.
  if (st.piece_psq[o] == 0) {
    const Square queening = promotion_square(c, sq);
    if (distance[b.king_sq[o]][queening] - (b.turn == o) > distance[sq][queening]) {
      ctx.acc[c].eg += UNSTOPPABLE_PAWN;
      return;
    }
  }

  const int r = relative_rank(c, sq), w = (r - 1) * (r - 2);
  if (w == 0 || (st.occ & bit(sq + forward(c)))) return;

  const Bitboard path = file_ahead[c][sq];
  // Rooks and queens on the pawn's file, directly in front or behind.
  const Bitboard majors = b.by_type[ROOK] | b.by_type[QUEEN];
  const Bitboard file_majors = majors & rook_attacks(sq, st.occ) & file_bb(file_of(sq));
  Bitboard unsafe, defended;
  if (file_majors & b.by_color[o]) {
    unsafe = path;
    defended = path & st.attacks[c][ALL_ATTACKS];
  } else {
    unsafe = path & (b.by_color[o] | st.attacks[o][ALL_ATTACKS]);
    defended = file_majors & b.by_color[c] ? path : path & st.attacks[c][ALL_ATTACKS];
  }
  if (unsafe)
    ctx.acc[c].eg += unsafe & ~defended ? w * 2 : w * 4;
  else
    ctx.acc[c].eg += defended == path ? w * 7 : w * 6;
}

}  // namespace

// Here, beside the terms it runs, rather than in the driver: across files the
// terms were not inlined into it, which cost the bench 0.3% more instructions.
template <class Record>
Bitboard pawn_terms(EvalContext& ctx, Record& record) {
  Bitboard passed = 0;
  for (Color c : {WHITE, BLACK}) {
    set_side(ctx, c);
    king_shelter(ctx);
    record.credit(EvalTerm::KING_SHELTER, ctx);
    const PassedPawns ours = pawn_structure(ctx);
    record.credit(EvalTerm::PAWN_STRUCTURE, ctx);
    ctx.acc[c] += ours.value;
    record.credit(EvalTerm::PASSED_PAWNS, ctx);
    passed |= ours.pawns;
  }
  return passed;
}

template Bitboard pawn_terms(EvalContext& ctx, NoRecord& record);
template Bitboard pawn_terms(EvalContext& ctx, TermRecord& record);

// An entry keeps White's terms less Black's, and the passed pawns of both.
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

PassedPawns pawn_structure(EvalContext& ctx) {
  const Board& b = *ctx.board;
  const Color us = ctx.us, them = ctx.them;
  const Bitboard all_pawns = ctx.our_pawns | ctx.their_pawns;
  const Bitboard their_pawn_attacks = b.st->attacks[them][PAWN];
  ScorePair& acc = ctx.acc[us];
  PassedPawns passed{};

  for (Bitboard set = ctx.our_pawns; set;) {
    const Square sq = pop_lsb(set);
    const Square stop = sq + forward(us);
    const Bitboard neighbours = ctx.our_pawns & adjacent_files[file_of(sq)];
    const bool connected = neighbours & (rank_bb(rank_of(sq)) | rank_bb(rank_of(sq - forward(us))));
    const bool open = !(all_pawns & file_ahead[us][sq]);
    const Bitboard sentries = ctx.their_pawns & pawn_attack_span[us][sq];
    const bool is_passed = open && !sentries;

    if (connected) {
      acc.op += CONNECTED_BONUS;
      // A candidate: open, with a single enemy pawn left to get past.
      if (open && sentries && !several(sentries)) {
        ScorePair candidate;
        passed_pawn_value(ctx, sq, candidate);
        acc += {candidate.op / 2, candidate.eg / 2};
      }
    } else if (!(ctx.our_pawns & pawn_attack_span[them][stop]) && (their_pawn_attacks & bit(stop))) {
      acc -= open ? BACKWARD_OPEN : BACKWARD_CLOSED;
    } else if (!neighbours) {
      acc -= open ? ISOLATED_OPEN : ISOLATED_CLOSED;
    }

    if (is_passed) {
      passed.pawns |= bit(sq);
      passed_pawn_value(ctx, sq, passed.value);
    }
  }
  return passed;
}

void king_shelter(EvalContext& ctx) {
  const Color us = ctx.us;
  const int king_file = file_of(ctx.our_king);
  int& op = ctx.acc[us].op;
  for (int f = std::max(king_file - 1, 0); f <= std::min(king_file + 1, 7); ++f) {
    const int side_file = f != king_file;
    const Bitboard ours = ctx.our_pawns & file_bb(f);
    op -= shelter_penalty[ours ? relative_rank(us, nearest_home(us, ours)) : 0] >> side_file;

    const Bitboard theirs = ctx.their_pawns & file_bb(f);
    if (!theirs) {
      op -= NO_STORM_PAWN;
      continue;
    }
    const Square stormer = nearest_home(us, theirs);
    const int blocked = (pawn_push(ctx.them, bit(stormer)) & ctx.our_pawns) != 0;
    op -= storm_penalty[relative_rank(us, stormer)] >> blocked;
  }
}

void passed_pawn_value(const EvalContext& ctx, Square sq, ScorePair& out) {
  const Board& b = *ctx.board;
  const Color us = ctx.us, them = ctx.them;
  const int r = relative_rank(us, sq), k = r - 1, w = (r - 1) * (r - 2);
  const Square stop = sq + forward(us);

  out.op += 6 * w;
  out.eg += 3 * (r + w);
  if (w > 0) {
    out.eg += 2 * w * distance[stop][ctx.their_king] - w * distance[stop][ctx.our_king];
    if (relative_rank(us, stop) != 7) out.eg -= w * distance[stop + forward(us)][ctx.our_king] / 2;
  }

  // Support by own pawns on the adjacent files, level with it or behind.
  if (!(ctx.our_pawns & pawn_attack_span[them][stop])) return;
  if (ctx.our_pawns & pawn_attacks[them][stop]) {
    out.eg += 8 * k;
  } else if (ctx.our_pawns & pawn_attacks[them][sq]) {
    out.eg += 5 * k;
  } else {
    // Squares a supporting pawn could step up to, when the enemy leaves them.
    Bitboard steps = pawn_attacks[them][sq];
    if (steps & (b.st->attacks[them][PAWN] | ctx.their_pawns)) return;
    if (r == 4) steps |= pawn_attacks[them][sq - forward(us)];
    out.eg += 2 * k * popcount(steps & pawn_push(us, ctx.our_pawns));
  }
}

void passed_pawn_paths(EvalContext& ctx, Bitboard passed) {
  while (passed) score_passer(ctx, pop_lsb(passed));
}
