// Making and unmaking moves, and the derived state recomputed after each.
#include "board/board.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

// A bit per piece type, to say which of a colour's sets of pieces a move changed.
constexpr int type_bit(PieceType t) { return 1 << t; }
// Bits 0 to 5, which makes 63.
constexpr int ALL_TYPES = (1 << (KING + 1)) - 1;
// Queens count in both sliding groups: a queen's move refreshes attacks[BISHOP] and attacks[ROOK],
// and the slot at QUEEN is not written.
constexpr int DIAGONAL_TYPES = type_bit(BISHOP) | type_bit(QUEEN);
constexpr int STRAIGHT_TYPES = type_bit(ROOK) | type_bit(QUEEN);

// Re-derives those of colour c's attack sets that a change can have reached:
// the sets of the piece types in `types`, whose pieces moved, arrived or left,
// and any sliding set whose lines cross a square in `changed`, where a piece
// left or arrived. A slider's attacks end at its first blocker, so a change on
// a square it does not attack leaves them as they were.
template <Color c>
Bitboard update_attacks(Board& b, Bitboard changed, int types) {
  // Occupancy, piece sets and king square must already show the position after the move, while the
  // attack sets are still those from before it.
  Bitboard* attacks = b.st->attacks[c];
  const Bitboard occ = b.st->occ;
  if (types & type_bit(PAWN)) {
    const Bitboard pawns = pieces(b, c, PAWN);
    attacks[PAWN] = pawn_captures_a(c, pawns) | pawn_captures_h(c, pawns);
  }
  if (types & type_bit(KNIGHT)) {
    Bitboard knights = 0;
    for (Bitboard set = pieces(b, c, KNIGHT); set;) knights |= knight_attacks[pop_lsb(set)];
    attacks[KNIGHT] = knights;
  }
  // The old set is tested before it is replaced. It includes the blockers themselves, so a piece
  // leaving a blocking square triggers the rebuild, as does one landing on an attacked square.
  if ((types & DIAGONAL_TYPES) || (changed & attacks[BISHOP])) {
    Bitboard diagonal = 0;
    for (Bitboard set = pieces(b, c, BISHOP, QUEEN); set;) diagonal |= bishop_attacks(pop_lsb(set), occ);
    attacks[BISHOP] = diagonal;
  }
  if ((types & STRAIGHT_TYPES) || (changed & attacks[ROOK])) {
    Bitboard straight = 0;
    for (Bitboard set = pieces(b, c, ROOK, QUEEN); set;) straight |= rook_attacks(pop_lsb(set), occ);
    attacks[ROOK] = straight;
  }
  if (types & type_bit(KING)) attacks[KING] = king_attacks[b.king_sq[c]];
  return attacks[ALL_ATTACKS] = attacks[PAWN] | attacks[KNIGHT] | attacks[BISHOP] | attacks[ROOK] | attacks[KING];
}

// Finds colour c's pieces that stand alone between a slider and a king. With find_pins the slider
// is the enemy's and the king is c's own, giving pinned pieces; without it the slider is c's and
// the king the enemy's, giving pieces that may uncover a check.
template <Color c>
Bitboard hidden_checkers(const Board& b, bool find_pins) {
  const Color slider_color = find_pins ? c ^ 1 : c;
  const Square k = b.king_sq[slider_color ^ 1];
  // Looking out from the king on an empty board keeps just the sliders that share a suitable line
  // with it, whatever stands between.
  Bitboard candidates = (pieces(b, slider_color, ROOK, QUEEN) & rook_pseudo_attacks[k]) |
                        (pieces(b, slider_color, BISHOP, QUEEN) & bishop_pseudo_attacks[k]);
  Bitboard result = 0;
  while (candidates) {
    const Square s = pop_lsb(candidates);
    const Bitboard between = b.st->occ & segment[k][s] & ~bit(s);
    // No piece between means the slider already attacks the king, and two shield it from a single
    // departure. With a king on e1 and an enemy rook on e8, a lone knight on e4 is pinned; a
    // further pawn on e7 lifts the pin.
    if (between && !several(between) && (between & b.by_color[c])) result |= between;
  }
  return result;
}

// `changed` holds the squares the move emptied or filled; the type sets say
// whose pieces moved, arrived or left, by colour.
template <Color mover>
void update_derived_state(Board& b, Bitboard changed, int mover_types, int other_types) {
  constexpr Color side = mover ^ 1;
  GameState* st = b.st;
  st->pinned = hidden_checkers<side>(b, true);
  st->dcheckers = hidden_checkers<side>(b, false);
  st->attacked = update_attacks<mover>(b, changed, mover_types);
  update_attacks<side>(b, changed, other_types);
  // The mover's attack union must be fresh here: it spares the search for checkers when the king
  // is not attacked.
  st->checkers = st->attacked & bit(b.king_sq[side]) ? calc_checkers(b, side) : 0;
}

}  // namespace

Board::Board() { clear(*this); }

void clear(Board& b) {
  std::fill(std::begin(b.by_type), std::end(b.by_type), 0);
  std::fill(std::begin(b.by_color), std::end(b.by_color), 0);
  std::fill(std::begin(b.piece_on), std::end(b.piece_on), NO_PIECE);
  // These pointers lead into the board's own array, so a bytewise copy of a Board would point into
  // the old one.
  b.st = b.root_st = b.states;
  *b.st = GameState{};
  b.st->ep_square = NO_SQUARE;
  b.st->captured = NO_PIECE;
  b.turn = WHITE;
  // No king stands there yet, but king_sq indexes 64-entry tables and so needs a value in range.
  b.king_sq[WHITE] = b.king_sq[BLACK] = A1;
  b.move_number = 1;
  std::fill(std::begin(b.castlings), std::end(b.castlings), Castling{});
  // Every bit set keeps all rights; add_castling_right() clears the bits that matter.
  std::fill(std::begin(b.castling_mask), std::end(b.castling_mask), uint8_t(~0));
  b.chess960 = false;
}

// King and rook must already be placed, since the squares, walks and masks are derived from where
// they stand.
void add_castling_right(Board& b, Color c, Square rook_from) {
  const Square king_from = b.king_sq[c];
  const int wing = rook_from > king_from ? KING_SIDE : QUEEN_SIDE;
  const int index = 2 * c + wing;
  assert(rank_of(king_from) == rank_of(relative_square(c, A1)) && rank_of(rook_from) == rank_of(king_from) &&
         rook_from != king_from);
  assert(pieces(b, c, ROOK) & bit(rook_from) && !(b.st->crights & (1 << index)));
  Castling& castling = b.castlings[index];
  castling.king_from = king_from;
  castling.rook_from = rook_from;
  castling.king_to = relative_square(c, CASTLED_KING[wing]);
  castling.rook_to = relative_square(c, CASTLED_ROOK[wing]);
  // A walk leaves out its start and is empty when the piece already stands on its target. White's
  // usual queen side gives c1 and d1 for the king, b1, c1 and d1 for the rook: b1 must be empty
  // but may be attacked.
  const Bitboard king_walk = segment[king_from][castling.king_to];
  const Bitboard rook_walk = segment[rook_from][castling.rook_to];
  castling.empty = (king_walk | rook_walk) & ~bit(king_from) & ~bit(rook_from);
  castling.king_path = king_walk;
  // Usually empty. With the rook on b1 and the king bound for c1 it is a1, where a slider was
  // hidden by the rook.
  castling.beyond_rook = ray[castling.king_to][rook_from] & ~segment[castling.king_to][rook_from];
  // A king's square loses the bits of both wings if both are added, a rook's square that of its
  // own wing.
  b.castling_mask[king_from] &= ~(1 << index);
  b.castling_mask[rook_from] &= ~(1 << index);
  b.st->crights |= 1 << index;
}

namespace {

template <Color us>
void play(Board& b, Move m) {
  constexpr Color them = us ^ 1;
  assert(b.turn == us && b.st + 1 < b.states + STATE_STACK_SIZE);
  // The copy comes before any piece moves, because add_piece() and remove_piece() update the state
  // that b.st points to.
  b.st[1] = b.st[0];
  GameState* st = ++b.st;
  st->last_move = m;
  st->rule50 += 1;

  const Square from = move_from(m), to = move_to(m);
  const PieceType piece = b.piece_on[from];
  PieceType capture = b.piece_on[to];
  // What the move touched, for the attack sets to be brought up to date.
  Bitboard changed = 0;
  int our_types = 0, their_types = 0;

  if (m == 0) {
    st->ep_square = NO_SQUARE;
  } else if (move_kind(m) == CASTLING) {
    // King and rook leave before either lands: each may land where the other stood.
    const Castling& castling = castling_of(b, m);
    // In Chess960 the target may hold the castling rook or the king itself, neither of which is
    // captured.
    capture = NO_PIECE;
    remove_piece(b, us, KING, from, true);
    remove_piece(b, us, ROOK, castling.rook_from, true);
    add_piece(b, us, KING, to, true);
    add_piece(b, us, ROOK, castling.rook_to, true);
    b.king_sq[us] = to;
    st->crights &= b.castling_mask[from];
    st->ep_square = NO_SQUARE;
    changed = bit(from) | bit(to) | bit(castling.rook_from) | bit(castling.rook_to);
    our_types = type_bit(KING) | type_bit(ROOK);
  } else {
    // The victim goes first, as add_piece() needs an empty square. In an en passant capture the
    // target is empty, so that pawn is handled below.
    if (capture != NO_PIECE) {
      st->rule50 = 0;
      remove_piece(b, them, capture, to, true);
      their_types = type_bit(capture);
    }
    const PieceType arriving = move_kind(m) == PROMOTION ? promotion_type(m) : piece;
    remove_piece(b, us, piece, from, true);
    add_piece(b, us, arriving, to, true);
    // Both squares count: a rook going from h1 to take on h8 ends the king-side rights of both
    // colours.
    st->crights &= b.castling_mask[from] & b.castling_mask[to];
    changed = bit(from) | bit(to);
    // A promotion changes two types: the pawn attacks lose a piece and those of the new type gain
    // one.
    our_types = type_bit(piece) | type_bit(arriving);

    if (piece != PAWN) {
      st->ep_square = NO_SQUARE;
      if (piece == KING) b.king_sq[us] = to;
    } else {
      st->rule50 = 0;
      st->ep_square = NO_SQUARE;
      // Two ranks are 16 squares apart. From e2 (12) to e4 (28) the passed square is 20, e3.
      if (to - from == 16 || from - to == 16) {
        // Recorded only when an enemy pawn could take; the push moved none of theirs.
        const Square passed = (from + to) / 2;
        if (st->attacks[them][PAWN] & bit(passed)) st->ep_square = passed;
      } else if (move_kind(m) == EN_PASSANT) {
        // The pawn taken stands behind the target: White landing on e6 (44) takes on e5 (36). That
        // square joins `changed` because lines may open through it.
        const Square taken = us == WHITE ? to - 8 : to + 8;
        remove_piece(b, them, PAWN, taken, true);
        changed |= bit(taken);
        their_types = type_bit(PAWN);
      }
    }
  }

  b.turn = them;
  if (us == BLACK) b.move_number += 1;
  st->key ^= turn_key;
  st->pawn_key ^= turn_key;
  st->captured = capture;
  // Comes last, since it reads the finished placement, occupancy and king squares.
  update_derived_state<us>(b, changed, our_types, their_types);
}

}  // namespace

void play(Board& b, Move m) {
  if (b.turn == WHITE)
    play<WHITE>(b, m);
  else
    play<BLACK>(b, m);
}

// Puts pieces and king squares back by hand, without touching the state; the slot below still
// holds the rest. Moves must be undone in reverse order of play.
void undo(Board& b) {
  const Color mover = b.turn ^ 1, other = b.turn;
  assert(b.st > b.states);
  const GameState* st = b.st;
  const Move m = st->last_move;
  if (move_kind(m) == CASTLING) {
    const Castling& castling = castling_of(b, m);
    remove_piece(b, mover, KING, move_to(m), false);
    remove_piece(b, mover, ROOK, castling.rook_to, false);
    add_piece(b, mover, KING, move_from(m), false);
    add_piece(b, mover, ROOK, castling.rook_from, false);
    b.king_sq[mover] = move_from(m);
  } else if (m != 0) {
    const Square from = move_from(m), to = move_to(m);
    // After a promotion the target holds the new piece, yet a pawn goes back.
    const PieceType piece = move_kind(m) == PROMOTION ? PAWN : b.piece_on[to];
    // The target is cleared before a captured piece returns to it.
    remove_piece(b, mover, b.piece_on[to], to, false);
    add_piece(b, mover, piece, from, false);
    if (st->captured != NO_PIECE) add_piece(b, other, st->captured, to, false);
    if (piece == KING)
      b.king_sq[mover] = from;
    else if (move_kind(m) == EN_PASSANT)
      add_piece(b, other, PAWN, mover == WHITE ? to - 8 : to + 8, false);
  }
  b.turn = mover;
  b.move_number -= mover == BLACK;
  --b.st;
}

Bitboard hidden_checkers(const Board& b, bool find_pins, Color c) {
  return c == WHITE ? hidden_checkers<WHITE>(b, find_pins) : hidden_checkers<BLACK>(b, find_pins);
}

// Rebuilds the sets from the pieces alone, so it does not depend on what the state held. It stores
// them in the current state as well as returning the union.
Bitboard calc_attacks(Board& b, Color c) {
  const Bitboard everywhere = ~Bitboard(0);
  return c == WHITE ? update_attacks<WHITE>(b, everywhere, ALL_TYPES) : update_attacks<BLACK>(b, everywhere, ALL_TYPES);
}

// Looks from the king outwards: a white king on e1 is checked by black pawns on d2 or f2, the
// squares a white pawn on e1 would attack.
Bitboard calc_checkers(const Board& b, Color c) {
  const Square k = b.king_sq[c];
  const Bitboard occ = b.st->occ;
  return b.by_color[c ^ 1] &
         ((b.by_type[KNIGHT] & knight_attacks[k]) | (b.by_type[PAWN] & pawn_attacks[c][k]) |
          ((b.by_type[ROOK] | b.by_type[QUEEN]) & rook_attacks(k, occ)) |
          ((b.by_type[BISHOP] | b.by_type[QUEEN]) & bishop_attacks(k, occ)));
}

void trim_history(Board& b) {
  if (b.st - b.states < STATE_STACK_SIZE / 2) return;
  // A repetition is sought no further back than the fifty-move counter, and
  // from 100 on the position is drawn whatever came before.
  const int keep = std::min(b.st->rule50, 100) + 1;
  GameState* first = b.st - (keep - 1);
  std::memmove(b.states, first, keep * sizeof(GameState));
  b.st = b.states + (keep - 1);
  // The old root may have been dropped, so the oldest kept state takes its place. undo() can now
  // go back keep - 1 moves at most.
  b.root_st = b.states;
}

void copy_position(Board& to, const Board& from) {
  std::copy(std::begin(from.by_type), std::end(from.by_type), to.by_type);
  std::copy(std::begin(from.by_color), std::end(from.by_color), to.by_color);
  std::copy(std::begin(from.piece_on), std::end(from.piece_on), to.piece_on);
  // Nothing before the last irreversible move can repeat.
  const int behind = std::min(int(from.st - from.states), int(from.st->rule50));
  std::copy(from.st - behind, from.st + 1, to.states);
  to.st = to.states + behind;
  // The root keeps its distance from the current state, cut to what was copied: with six states
  // behind and a root ten back, it becomes the first slot.
  to.root_st = to.st - std::min(int(from.st - from.root_st), behind);
  to.turn = from.turn;
  to.king_sq[WHITE] = from.king_sq[WHITE];
  to.king_sq[BLACK] = from.king_sq[BLACK];
  to.move_number = from.move_number;
  std::copy(std::begin(from.castlings), std::end(from.castlings), to.castlings);
  std::copy(std::begin(from.castling_mask), std::end(from.castling_mask), to.castling_mask);
  to.chess960 = from.chess960;
}
