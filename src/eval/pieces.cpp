// The per-colour piece terms: mobility, king safety, rooks, trapped minor
// pieces and threats, all read off the attack sets the board keeps.
#include "eval/terms.h"

namespace {

constexpr int knight_mobility[9] = {-3, -2, -1, 0, 1, 2, 3, 4, 4};
constexpr int bishop_mobility[14] = {-4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 5, 6, 6, 7};
constexpr int rook_mobility[15] = {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 6, 7, 7};

constexpr ScorePair KNIGHT_WEIGHT = {4, 4};
constexpr ScorePair BISHOP_WEIGHT = {5, 5};
constexpr ScorePair ROOK_WEIGHT = {2, 4};
constexpr ScorePair QUEEN_WEIGHT = {1, 2};

constexpr ScorePair operator*(int n, ScorePair weight) { return {n * weight.op, n * weight.eg}; }

// King attack weight of one attacker, by kind.
constexpr int KNIGHT_ATTACK = 3;
constexpr int STRAIGHT_ATTACK = 4;
constexpr int DIAGONAL_ATTACK = 3;

constexpr ScorePair ROOK_OPEN_FILE = {12, 6};
constexpr ScorePair ROOK_HALF_OPEN_FILE = {8, 4};
constexpr int SHUT_IN_ROOK = 20;
constexpr int SHUT_IN_ROOK_PAWN_AHEAD = 40;
constexpr int TRAPPED_PIECE_OP = 80;
constexpr int TRAPPED_PIECE_EG = 100;

constexpr Square KING_HOME[2] = {E1, E8};
constexpr Bitboard OWN_HALF[2] = {0x00000000ffffffffULL, 0xffffffff00000000ULL};
constexpr Bitboard LAST_TWO_RANKS[2] = {0xffff000000000000ULL, 0x000000000000ffffULL};
// Squares where a bishop is caught behind an enemy pawn on the b- or g-file.
constexpr Bitboard BISHOP_TRAP_SQUARES[2] = {bit(A6) | bit(H6) | bit(A7) | bit(H7), bit(A3) | bit(H3) | bit(A2) | bit(H2)};

// Penalty of a threatened piece, by type.
constexpr auto THREAT_PENALTY = [] {
  struct {
    ScorePair by_type[6];
  } table{};
  for (PieceType t = PAWN; t <= KING; ++t)
    table.by_type[t] = {piece_value[t].op / 32 + 4, piece_value[t].eg / 32 + 8};
  return table;
}();

constexpr int castling_rights_of(Color c) { return c == WHITE ? WHITE_OO | WHITE_OOO : BLACK_OO | BLACK_OOO; }

// Sliders of X lined up on the king, with at most one pawn in between.
int lined_up(const Board& b, Bitboard x, Bitboard lines, Square king) {
  int n = 0;
  for (Bitboard set = x & lines; set;)
    n += !several(segment[king][pop_lsb(set)] & b.by_type[PAWN]);
  return n;
}

}  // namespace

void eval_mobility(EvalContext& ctx) {
  const Board& b = *ctx.board;
  const Color us = ctx.us;
  const Bitboard occ = b.st->occ;
  const Bitboard area = ~(b.st->attacks[ctx.them][PAWN] | ctx.our_pawns | bit(ctx.our_king));
  // Summed in a local: the compiler cannot tell the board's arrays from the context's.
  ScorePair score;

  for (Bitboard set = pieces(b, us, KNIGHT); set;)
    score += knight_mobility[popcount(area & knight_attacks[pop_lsb(set)])] * KNIGHT_WEIGHT;

  // Rooks and queens look through our rooks, bishops and queens through our bishops.
  const Bitboard through_rooks = occ & ~pieces(b, us, ROOK);
  const Bitboard through_bishops = occ & ~pieces(b, us, BISHOP);
  for (Bitboard set = pieces(b, us, ROOK); set;)
    score += rook_mobility[popcount(area & rook_attacks(pop_lsb(set), through_rooks))] * ROOK_WEIGHT;
  for (Bitboard set = pieces(b, us, BISHOP); set;)
    score += bishop_mobility[popcount(area & bishop_attacks(pop_lsb(set), through_bishops))] * BISHOP_WEIGHT;
  for (Bitboard set = pieces(b, us, QUEEN); set;) {
    const Square sq = pop_lsb(set);
    score += (rook_mobility[popcount(area & rook_attacks(sq, through_rooks))] +
              bishop_mobility[popcount(area & bishop_attacks(sq, through_bishops))]) *
             QUEEN_WEIGHT;
  }
  ctx.acc[us] += score;
}

void eval_king_safety(EvalContext& ctx) {
  const Board& b = *ctx.board;
  const GameState& st = *b.st;
  const Color us = ctx.us, them = ctx.them;
  const Square king = ctx.our_king;
  const Bitboard ring = king_attacks[king];
  const Bitboard safe = ~(ctx.their_pawns | st.attacks[us][PAWN]);
  const Bitboard covered = st.attacks[us][KNIGHT] | st.attacks[us][BISHOP] | st.attacks[us][ROOK];
  int weight = 0, count = 0;

  auto add_attackers = [&](int n, Square s, int piece_weight) {
    weight += n * piece_weight;
    count += n - ((covered & bit(s)) != 0);
  };

  const Bitboard knight_targets = (ring | knight_attacks[king]) & safe & st.attacks[them][KNIGHT];
  const Bitboard straight_targets = ring & safe & st.attacks[them][ROOK];
  const Bitboard diagonal_targets = ring & safe & st.attacks[them][BISHOP];
  // Without an attacked square the weight stays 0 and the term is nothing.
  if (!(knight_targets | straight_targets | diagonal_targets)) return;

  const Bitboard knights = pieces(b, them, KNIGHT);
  for (Bitboard set = knight_targets; set;) {
    const Square s = pop_lsb(set);
    add_attackers(popcount(knights & knight_attacks[s]), s, KNIGHT_ATTACK);
  }

  // Rooks and queens in a battery count through one another.
  const Bitboard straight = pieces(b, them, ROOK, QUEEN);
  if (straight_targets) {
    for (Bitboard set = straight_targets; set;) {
      const Square s = pop_lsb(set);
      add_attackers(popcount(straight & rook_attacks(s, st.occ & ~straight)), s, STRAIGHT_ATTACK);
    }
  } else {
    count += lined_up(b, straight, rook_pseudo_attacks[king], king);
  }

  const Bitboard diagonal = pieces(b, them, BISHOP, QUEEN);
  if (diagonal_targets) {
    for (Bitboard set = diagonal_targets; set;) {
      const Square s = pop_lsb(set);
      add_attackers(popcount(diagonal & bishop_attacks(s, st.occ & ~diagonal)), s, DIAGONAL_ATTACK);
    }
  } else {
    count += lined_up(b, diagonal, bishop_pseudo_attacks[king], king);
  }

  if (weight == 0) return;
  count += king_exposure[us][king];
  // A free square behind the king draws it back into the danger.
  if (king_front[them][king] & ~st.attacks[them][ALL_ATTACKS] & ~b.by_color[us]) count += 1;
  ctx.acc[us].op -= weight * count;
}

void eval_rooks(EvalContext& ctx) {
  const Board& b = *ctx.board;
  const Color us = ctx.us;
  ScorePair& acc = ctx.acc[us];
  const Bitboard rooks = pieces(b, us, ROOK);

  for (Bitboard set = rooks; set;) {
    const Square sq = pop_lsb(set);
    if (!(ctx.our_pawns & file_ahead[us][sq]))
      acc += ctx.their_pawns & file_ahead[us][sq] ? ROOK_HALF_OPEN_FILE : ROOK_OPEN_FILE;
  }

  // A rook on the first rank with the king between it and the king's home.
  for (Bitboard set = rooks & rank_bb(us == WHITE ? 0 : 7); set;) {
    const Square sq = pop_lsb(set);
    if (!(segment[sq][KING_HOME[us]] & bit(ctx.our_king))) continue;
    const int penalty = ctx.our_pawns & file_ahead[us][sq] & OWN_HALF[us] ? SHUT_IN_ROOK_PAWN_AHEAD : SHUT_IN_ROOK;
    acc.op -= b.st->crights & castling_rights_of(us) ? penalty >> 1 : penalty;
    break;
  }
}

void eval_trapped_pieces(EvalContext& ctx) {
  const Board& b = *ctx.board;
  const GameState& st = *b.st;
  const Color us = ctx.us, them = ctx.them;
  ScorePair& acc = ctx.acc[us];

  const Bitboard our_pawn_attacks = st.attacks[us][PAWN];
  for (Bitboard set = pieces(b, us, KNIGHT) & LAST_TWO_RANKS[us]; set;) {
    const Bitboard escapes = knight_attacks[pop_lsb(set)] & ~st.attacks[them][PAWN];
    if (!(escapes & (our_pawn_attacks | ~st.attacks[them][ALL_ATTACKS]))) acc.op -= TRAPPED_PIECE_OP;
    if (!(escapes & (our_pawn_attacks | ~st.attacks[them][KING]))) acc.eg -= TRAPPED_PIECE_EG;
  }

  for (Bitboard set = pieces(b, us, BISHOP) & BISHOP_TRAP_SQUARES[us]; set;) {
    const Square sq = pop_lsb(set);
    if (!(pawn_attacks[them][sq] & ctx.their_pawns & st.attacks[them][ALL_ATTACKS])) continue;
    acc.op -= TRAPPED_PIECE_OP;
    if (pawn_attacks[us][sq] & st.attacks[them][KING]) acc.eg -= TRAPPED_PIECE_EG;
  }
}

void eval_threats(EvalContext& ctx) {
  const Board& b = *ctx.board;
  const GameState& st = *b.st;
  const Color us = ctx.us, them = ctx.them;
  ScorePair& acc = ctx.acc[us];

  const Bitboard ours = b.by_color[us];
  const Bitboard loose = (ctx.our_pawns & ~st.attacks[us][ALL_ATTACKS]) |
                         (ours & ~ctx.our_pawns & (~st.attacks[us][PAWN] | st.attacks[them][PAWN]));
  // Counted by type, without a loop over the pieces, whose number no branch predicts.
  const Bitboard threatened = loose & st.attacks[them][ALL_ATTACKS];
  for (PieceType t = PAWN; t <= KING; ++t) acc -= popcount(threatened & b.by_type[t]) * THREAT_PENALTY.by_type[t];
}
