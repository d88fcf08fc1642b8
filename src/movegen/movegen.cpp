// Fully legal move generation: pins, king safety, castling and the en-passant
// discovered check are settled here, so no move is ever played to test it.
#include "movegen/movegen.h"

namespace {

Move* serialize_moves(const Board& b, Square from, Bitboard set, Move* list) {
  if (b.st->pinned & bit(from)) set &= ray[b.king_sq[b.turn]][from];
  while (set) *list++ = make_move(from, pop_lsb(set));
  return list;
}

// Whether taking en passant from -> to would leave our king to a slider
// behind the two pawns that leave the line.
bool ep_exposes_king(const Board& b, Square from, Square to) {
  const Color us = b.turn, them = us ^ 1;
  const Square ksq = b.king_sq[us];
  const Square captured = us == WHITE ? to - 8 : to + 8;
  const Bitboard occ = (b.st->occ ^ bit(from) ^ bit(captured)) | bit(to);
  return (pieces(b, them, ROOK, QUEEN) & rook_pseudo_attacks[ksq] & rook_attacks(ksq, occ)) ||
         (pieces(b, them, BISHOP, QUEEN) & bishop_pseudo_attacks[ksq] & bishop_attacks(ksq, occ));
}

Move* emit_pawn_move(const Board& b, Square from, Square to, bool with_underpromotions, Move* list) {
  if ((b.st->pinned & bit(from)) && !(ray[b.king_sq[b.turn]][from] & bit(to))) return list;
  if (to == b.st->ep_square) {
    if (!ep_exposes_king(b, from, to)) *list++ = make_move(from, to, EN_PASSANT);
  } else if (rank_of(to) == (b.turn == WHITE ? 7 : 0)) {
    *list++ = make_move(from, to, PROMOTION, QUEEN);
    if (with_underpromotions) {
      *list++ = make_move(from, to, PROMOTION, KNIGHT);
      *list++ = make_move(from, to, PROMOTION, ROOK);
      *list++ = make_move(from, to, PROMOTION, BISHOP);
    }
  } else {
    *list++ = make_move(from, to);
  }
  return list;
}

}  // namespace

Move* gen_moves(const Board& b, Move* list) {
  return b.st->checkers ? gen_evasions(b, list) : gen_non_evasions(b, list);
}

Move* gen_non_evasions(const Board& b, Move* list) {
  const Bitboard targets = ~b.by_color[b.turn];
  list = gen_castling(b, list);
  list = gen_piece_moves(b, targets, list, true);
  return gen_pawn_moves(b, targets, list, true);
}

Move* gen_castling(const Board& b, Move* list) {
  const GameState* st = b.st;
  const Color us = b.turn;
  for (int index = 2 * us + KING_SIDE; index <= 2 * us + QUEEN_SIDE; ++index) {
    if (!(st->crights & (1 << index))) continue;
    const Castling& c = b.castlings[index];
    if ((st->occ & c.empty) || (st->attacked & c.king_path)) continue;
    // The rook may be all that hides the king's destination from a slider on the rank.
    const Bitboard sliders = pieces(b, us ^ 1, ROOK, QUEEN);
    if ((c.beyond_rook & sliders) &&
        (rook_attacks(c.king_to, (st->occ ^ bit(c.king_from) ^ bit(c.rook_from)) | bit(c.rook_to)) & sliders))
      continue;
    *list++ = make_move(c.king_from, c.king_to, CASTLING);
  }
  return list;
}

Move* gen_piece_moves(const Board& b, Bitboard targets, Move* list, bool with_king) {
  const Color us = b.turn;
  const Bitboard occ = b.st->occ;
  // The board's attack sets tell at once which kinds of piece reach no target:
  // in the quiescence search, most of them.
  const Bitboard* attacks = b.st->attacks[us];
  if (attacks[KNIGHT] & targets)
    for (Bitboard set = pieces(b, us, KNIGHT); set;) {
      const Square from = pop_lsb(set);
      list = serialize_moves(b, from, knight_attacks[from] & targets, list);
    }
  if (attacks[ROOK] & targets)
    for (Bitboard set = pieces(b, us, ROOK, QUEEN); set;) {
      const Square from = pop_lsb(set);
      list = serialize_moves(b, from, rook_attacks(from, occ) & targets, list);
    }
  if (attacks[BISHOP] & targets)
    for (Bitboard set = pieces(b, us, BISHOP, QUEEN); set;) {
      const Square from = pop_lsb(set);
      list = serialize_moves(b, from, bishop_attacks(from, occ) & targets, list);
    }
  if (with_king) {
    const Square ksq = b.king_sq[us];
    list = serialize_moves(b, ksq, targets & king_attacks[ksq] & ~b.st->attacked, list);
  }
  return list;
}

Move* gen_pawn_moves(const Board& b, Bitboard targets, Move* list, bool with_underpromotions) {
  const Color us = b.turn;
  const GameState* st = b.st;
  const Bitboard pawns = pieces(b, us, PAWN);
  const Bitboard empty = ~st->occ;
  const Bitboard enemies = b.by_color[us ^ 1] | (st->ep_square != NO_SQUARE ? bit(st->ep_square) : 0);
  const int up = us == WHITE ? 8 : -8;

  const Bitboard single = pawn_push(us, pawns) & empty;
  const Bitboard second_rank = rank_bb(us == WHITE ? 1 : 6);
  const Bitboard twice = pawn_push(us, pawn_push(us, pawns & second_rank) & empty) & empty;
  const Bitboard cap_a = pawn_captures_a(us, pawns) & enemies;
  const Bitboard cap_h = pawn_captures_h(us, pawns) & enemies;

  for (Bitboard set = (single | twice | cap_a | cap_h) & targets; set;) {
    const Square to = pop_lsb(set);
    if (single & bit(to)) {
      list = emit_pawn_move(b, to - up, to, with_underpromotions, list);
    } else if (twice & bit(to)) {
      list = emit_pawn_move(b, to - 2 * up, to, with_underpromotions, list);
    } else {
      if (cap_a & bit(to)) list = emit_pawn_move(b, us == WHITE ? to - 7 : to + 9, to, with_underpromotions, list);
      if (cap_h & bit(to)) list = emit_pawn_move(b, us == WHITE ? to - 9 : to + 7, to, with_underpromotions, list);
    }
  }
  return list;
}

Move* gen_evasions(const Board& b, Move* list) {
  const Color us = b.turn;
  const GameState* st = b.st;
  const Square ksq = b.king_sq[us];
  const Bitboard sliders = b.by_type[BISHOP] | b.by_type[ROOK] | b.by_type[QUEEN];

  // The king itself blocked the squares behind it from a sliding checker.
  Bitboard king_targets = king_attacks[ksq] & ~b.by_color[us] & ~st->attacked;
  for (Bitboard set = st->checkers & sliders; set;) king_targets &= ~ray[pop_lsb(set)][ksq];
  list = serialize_moves(b, ksq, king_targets, list);

  if (several(st->checkers)) return list;

  const Square checker = lsb(st->checkers);
  const Bitboard targets = sliders & bit(checker) ? segment[ksq][checker] : st->checkers;
  // En passant answers a pawn check only when it takes the pawn that just pushed.
  Bitboard pawn_targets = targets;
  const Square pushed = us == WHITE ? st->ep_square - 8 : st->ep_square + 8;
  if (st->ep_square != NO_SQUARE && checker == pushed) pawn_targets |= bit(st->ep_square);
  list = gen_piece_moves(b, targets, list, false);
  return gen_pawn_moves(b, pawn_targets, list, true);
}

Move* gen_quiet_checks(const Board& b, Move* list) {
  const Color us = b.turn, them = us ^ 1;
  const GameState* st = b.st;
  const Square eksq = b.king_sq[them];
  const Bitboard occ = st->occ;

  // Only a pawn one push away from a checking square can give a pawn check.
  if (pieces(b, us, PAWN) & knight_attacks[eksq] & pawn_attack_span[them][eksq])
    list = gen_pawn_moves(b, pawn_attacks[them][eksq] & ~occ, list, false);

  for (PieceType type : {KNIGHT, BISHOP, ROOK, QUEEN}) {
    const Bitboard checks = piece_attacks(type, eksq, occ);
    for (Bitboard set = pieces(b, us, type); set;) {
      const Square from = pop_lsb(set);
      Bitboard targets = piece_attacks(type, from, occ);
      // Leaving the line to the enemy king uncovers a check from behind.
      targets &= st->dcheckers & bit(from) ? checks | ~ray[eksq][from] : checks;
      list = serialize_moves(b, from, targets & ~occ, list);
    }
  }
  return list;
}
