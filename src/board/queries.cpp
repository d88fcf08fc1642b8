// Read-only board queries: attackers, hanging pieces, draws by rule, checks.
#include <algorithm>

#include "board/board.h"

Bitboard attackers_to(const Board& b, Square s, Bitboard occupancy) {
  return (b.by_type[KNIGHT] & knight_attacks[s]) | (b.by_type[KING] & king_attacks[s]) |
         (pieces(b, BLACK, PAWN) & pawn_attacks[WHITE][s]) | (pieces(b, WHITE, PAWN) & pawn_attacks[BLACK][s]) |
         ((b.by_type[ROOK] | b.by_type[QUEEN]) & rook_pseudo_attacks[s] & rook_attacks(s, occupancy)) |
         ((b.by_type[BISHOP] | b.by_type[QUEEN]) & bishop_pseudo_attacks[s] & bishop_attacks(s, occupancy));
}

Bitboard hanging_pieces(const Board& b) {
  const Color us = b.turn, them = us ^ 1;
  const Bitboard(&attacks)[2][7] = b.st->attacks;
  const Bitboard ours = b.by_color[us];
  return (ours & attacks[them][ALL_ATTACKS] & ~attacks[us][ALL_ATTACKS]) |
         (ours & ~b.by_type[PAWN] & attacks[them][PAWN]);
}

int hanging_value(const Board& b, Bitboard hanging) {
  if (!hanging) return 0;
  if (!several(hanging)) return b.st->pinned & hanging ? piece_value[b.piece_on[lsb(hanging)]].op / 2 : 0;
  PieceType smallest = KING;
  while (hanging) smallest = std::min(smallest, b.piece_on[pop_lsb(hanging)]);
  return piece_value[smallest].op / 2;
}

bool insufficient_material(const Board& b) {
  if (b.by_type[PAWN] | b.by_type[ROOK] | b.by_type[QUEEN]) return false;
  const Bitboard minors = b.by_type[KNIGHT] | b.by_type[BISHOP];
  if (!several(b.by_color[WHITE] & minors) && !several(b.by_color[BLACK] & minors)) return true;
  // Bishops that all stand on one colour can never cover a king's flight squares of the other.
  const Bitboard bishops = b.by_type[BISHOP];
  return !b.by_type[KNIGHT] && (!(bishops & light_squares) || !(bishops & dark_squares));
}

bool is_draw(const Board& b) {
  const GameState* st = b.st;
  const int limit = std::min(int(st - b.states), st->rule50);
  bool repeated_before_root = false;
  for (int d = 4; d <= limit; d += 2) {
    const GameState* earlier = st - d;
    if (earlier->key != st->key) continue;
    // Inside the search one repetition is enough; in the game before it, two.
    if (earlier >= b.root_st || repeated_before_root) return true;
    repeated_before_root = true;
  }
  // In check the hundredth ply may have mated, and a mate stands: only the moves can tell.
  return (st->rule50 >= 100 && !st->checkers) || insufficient_material(b);
}

int gives_check(const Board& b, Move m) {
  const Color us = b.turn;
  const Square ksq = b.king_sq[us ^ 1];
  const Square from = move_from(m), to = move_to(m);
  const Bitboard occ = b.st->occ;

  if ((b.st->dcheckers & bit(from)) && !(ray[ksq][from] & bit(to))) return 2;

  // The mover's square emptied, as after the move: a promotion may open its own
  // line to the king, while any other piece that stood in such a line was checking already.
  const PieceType piece = move_kind(m) == PROMOTION ? promotion_type(m) : b.piece_on[from];
  if (attacks_square(us, piece, to, ksq, occ ^ bit(from))) return 1;

  if (move_kind(m) == EN_PASSANT) return en_passant_opens_line(b, from, to, us, ksq) ? 2 : 0;
  if (move_kind(m) == CASTLING) {
    // Only the rook can check: castling opens lines on the back rank alone,
    // and there the king and rook land across each of them.
    const Castling& c = castling_of(b, m);
    const Bitboard after = (occ ^ bit(from) ^ bit(c.rook_from)) | bit(to) | bit(c.rook_to);
    return rook_attacks(c.rook_to, after) & bit(ksq) ? 1 : 0;
  }
  return 0;
}

bool en_passant_opens_line(const Board& b, Square from, Square to, Color sliders, Square target) {
  // The pawn taken stands beside the taker, on the file the taker goes to.
  const Square captured = make_square(file_of(to), rank_of(from));
  const Bitboard after = (b.st->occ ^ bit(from) ^ bit(captured)) | bit(to);
  return (pieces(b, sliders, ROOK, QUEEN) & rook_pseudo_attacks[target] & rook_attacks(target, after)) ||
         (pieces(b, sliders, BISHOP, QUEEN) & bishop_pseudo_attacks[target] & bishop_attacks(target, after));
}
