// Fully legal move generation: pins, king safety, castling and the en-passant
// discovered check are settled here, so no move is ever played to test it.
// Each generator is written once, for a colour known at compile time and for
// a sink that either writes the moves or only counts them (perft's last ply).
#include "movegen/movegen.h"

#include <bit>

namespace {

// Writes the moves to a list, in the order the generators find them: the
// search's move ordering breaks ties by that order.
struct MoveWriter {
  Move* end;

  // add_all() writes this many moves at a time, whether or not the set holds
  // that many, so that no branch has to guess how many moves a piece has: the
  // writes past the end land in the room every list keeps over the longest legal one.
  static constexpr int WRITE_WIDTH = 4;

  void add(Move m) { *end++ = m; }
  void add_all(Square from, Bitboard targets) {
    static_assert(MAX_MOVES >= MAX_LEGAL_MOVES + WRITE_WIDTH - 1);
    if (!targets) return;
    Move* out = end;
    end += popcount(targets);
    do {
      for (int i = 0; i < WRITE_WIDTH; ++i) {
        out[i] = make_move(from, std::countr_zero(targets));
        targets &= targets - 1;
      }
      out += WRITE_WIDTH;
    } while (targets);
  }
};

struct MoveCounter {
  int count = 0;

  void add(Move) { ++count; }
  void add_all(Square, Bitboard targets) { count += popcount(targets); }
};

template <Color us>
Bitboard legal_targets(const Board& b, Square from, Bitboard targets) {
  return b.st->pinned & bit(from) ? targets & ray[b.king_sq[us]][from] : targets;
}

template <Color us, class Sink>
void gen_castling(const Board& b, Sink& sink) {
  const GameState* st = b.st;
  for (int index = 2 * us + KING_SIDE; index <= 2 * us + QUEEN_SIDE; ++index) {
    if (!(st->crights & (1 << index))) continue;
    const Castling& c = b.castlings[index];
    if ((st->occ & c.empty) || (st->attacked & c.king_path)) continue;
    // The rook may be all that hides the king's destination from a slider on the rank.
    const Bitboard sliders = pieces(b, us ^ 1, ROOK, QUEEN);
    if ((c.beyond_rook & sliders) &&
        (rook_attacks(c.king_to, (st->occ ^ bit(c.king_from) ^ bit(c.rook_from)) | bit(c.rook_to)) & sliders))
      continue;
    sink.add(make_move(c.king_from, c.king_to, CASTLING));
  }
}

template <Color us, class Sink>
void gen_piece_moves(const Board& b, Bitboard targets, bool with_king, Sink& sink) {
  const Bitboard occ = b.st->occ;
  // The board's attack sets tell at once which kinds of piece reach no target:
  // in the quiescence search, most of them.
  const Bitboard* attacks = b.st->attacks[us];
  if (attacks[KNIGHT] & targets)
    for (Bitboard set = pieces(b, us, KNIGHT); set;) {
      const Square from = pop_lsb(set);
      sink.add_all(from, legal_targets<us>(b, from, knight_attacks[from] & targets));
    }
  if (attacks[ROOK] & targets)
    for (Bitboard set = pieces(b, us, ROOK, QUEEN); set;) {
      const Square from = pop_lsb(set);
      sink.add_all(from, legal_targets<us>(b, from, rook_attacks(from, occ) & targets));
    }
  if (attacks[BISHOP] & targets)
    for (Bitboard set = pieces(b, us, BISHOP, QUEEN); set;) {
      const Square from = pop_lsb(set);
      sink.add_all(from, legal_targets<us>(b, from, bishop_attacks(from, occ) & targets));
    }
  if (with_king) {
    const Square ksq = b.king_sq[us];
    sink.add_all(ksq, targets & king_attacks[ksq] & ~b.st->attacked);
  }
}

// The destinations of the legal pawn moves, by kind. Each destination of a
// kind has one pawn that can reach it, so a pinned pawn's steps off its line,
// and an en-passant capture that would expose the king, are single bits to drop.
template <Color us>
struct PawnTargets {
  static constexpr int up = us == WHITE ? 8 : -8;
  // From the destination back to the pawn, for captures towards the a- and h-file.
  static constexpr int back_a = us == WHITE ? -7 : 9;
  static constexpr int back_h = us == WHITE ? -9 : 7;
  static constexpr Bitboard last_rank = rank_bb(us == WHITE ? 7 : 0);

  Bitboard single, twice, cap_a, cap_h;

  PawnTargets(const Board& b, Bitboard targets) {
    const GameState* st = b.st;
    const Bitboard pawns = pieces(b, us, PAWN);
    const Bitboard empty = ~st->occ;
    const Bitboard ep = st->ep_square != NO_SQUARE ? bit(st->ep_square) : 0;
    const Bitboard enemies = b.by_color[us ^ 1] | ep;
    const Bitboard second_rank = rank_bb(us == WHITE ? 1 : 6);

    const Bitboard pushed = pawn_push(us, pawns) & empty;
    single = pushed & targets;
    twice = pawn_push(us, pushed & pawn_push(us, second_rank)) & empty & targets;
    cap_a = pawn_captures_a(us, pawns) & enemies & targets;
    cap_h = pawn_captures_h(us, pawns) & enemies & targets;

    const Square ksq = b.king_sq[us];
    for (Bitboard set = pawns & st->pinned; set;) {
      const Square from = pop_lsb(set);
      const Bitboard pawn = bit(from), off_line = ~ray[ksq][from];
      single &= ~(pawn_push(us, pawn) & off_line);
      twice &= ~(pawn_push(us, pawn_push(us, pawn)) & off_line);
      cap_a &= ~(pawn_captures_a(us, pawn) & off_line);
      cap_h &= ~(pawn_captures_h(us, pawn) & off_line);
    }
    // Taking en passant may leave the king to a slider behind the two pawns.
    const Square ep_to = st->ep_square;
    if ((ep & cap_a) && en_passant_opens_line(b, ep_to + back_a, ep_to, us ^ 1, ksq)) cap_a ^= ep;
    if ((ep & cap_h) && en_passant_opens_line(b, ep_to + back_h, ep_to, us ^ 1, ksq)) cap_h ^= ep;
  }
};

template <Color us>
void add_pawn_move(const Board& b, Square from, Square to, bool with_underpromotions, MoveWriter& sink) {
  if (to == b.st->ep_square) {
    sink.add(make_move(from, to, EN_PASSANT));
  } else if (PawnTargets<us>::last_rank & bit(to)) {
    sink.add(make_move(from, to, PROMOTION, QUEEN));
    if (with_underpromotions) {
      sink.add(make_move(from, to, PROMOTION, KNIGHT));
      sink.add(make_move(from, to, PROMOTION, ROOK));
      sink.add(make_move(from, to, PROMOTION, BISHOP));
    }
  } else {
    sink.add(make_move(from, to));
  }
}

// Written in the order of their destinations.
template <Color us>
void gen_pawn_moves(const Board& b, Bitboard targets, bool with_underpromotions, MoveWriter& sink) {
  using T = PawnTargets<us>;
  const T t(b, targets);
  for (Bitboard set = t.single | t.twice | t.cap_a | t.cap_h; set;) {
    const Square to = pop_lsb(set);
    if (t.single & bit(to)) {
      add_pawn_move<us>(b, to - T::up, to, with_underpromotions, sink);
    } else if (t.twice & bit(to)) {
      sink.add(make_move(to - 2 * T::up, to));
    } else {
      if (t.cap_a & bit(to)) add_pawn_move<us>(b, to + T::back_a, to, with_underpromotions, sink);
      if (t.cap_h & bit(to)) add_pawn_move<us>(b, to + T::back_h, to, with_underpromotions, sink);
    }
  }
}

template <Color us>
void gen_pawn_moves(const Board& b, Bitboard targets, bool with_underpromotions, MoveCounter& sink) {
  using T = PawnTargets<us>;
  const T t(b, targets);
  sink.count += popcount(t.single) + popcount(t.twice) + popcount(t.cap_a) + popcount(t.cap_h);
  // A promotion counted once above is four moves with the underpromotions.
  if (with_underpromotions)
    sink.count += 3 * (popcount(t.single & T::last_rank) + popcount(t.cap_a & T::last_rank) +
                       popcount(t.cap_h & T::last_rank));
}

template <Color us, class Sink>
void gen_non_evasions(const Board& b, Sink& sink) {
  const Bitboard targets = ~b.by_color[us];
  gen_castling<us>(b, sink);
  gen_piece_moves<us>(b, targets, true, sink);
  gen_pawn_moves<us>(b, targets, true, sink);
}

template <Color us, class Sink>
void gen_evasions(const Board& b, Sink& sink) {
  const GameState* st = b.st;
  const Square ksq = b.king_sq[us];
  const Bitboard sliders = b.by_type[BISHOP] | b.by_type[ROOK] | b.by_type[QUEEN];

  // The king itself blocked the squares behind it from a sliding checker.
  Bitboard king_targets = king_attacks[ksq] & ~b.by_color[us] & ~st->attacked;
  for (Bitboard set = st->checkers & sliders; set;) king_targets &= ~ray[pop_lsb(set)][ksq];
  sink.add_all(ksq, king_targets);

  if (several(st->checkers)) return;

  const Square checker = lsb(st->checkers);
  const Bitboard targets = sliders & bit(checker) ? segment[ksq][checker] : st->checkers;
  // En passant answers a pawn check only when it takes the pawn that just pushed.
  Bitboard pawn_targets = targets;
  const Square pushed = us == WHITE ? st->ep_square - 8 : st->ep_square + 8;
  if (st->ep_square != NO_SQUARE && checker == pushed) pawn_targets |= bit(st->ep_square);
  gen_piece_moves<us>(b, targets, false, sink);
  gen_pawn_moves<us>(b, pawn_targets, true, sink);
}

template <Color us, class Sink>
void gen_moves(const Board& b, Sink& sink) {
  if (b.st->checkers)
    gen_evasions<us>(b, sink);
  else
    gen_non_evasions<us>(b, sink);
}

template <Color us>
void gen_quiet_checks(const Board& b, MoveWriter& sink) {
  constexpr Color them = us ^ 1;
  const GameState* st = b.st;
  const Square eksq = b.king_sq[them];
  const Bitboard occ = st->occ;

  // Only a pawn one push away from a checking square can give a pawn check.
  if (pieces(b, us, PAWN) & knight_attacks[eksq] & pawn_attack_span[them][eksq])
    gen_pawn_moves<us>(b, pawn_attacks[them][eksq] & ~occ, false, sink);

  // The type is a template argument so that each attack lookup is a direct one.
  const auto gen_checks_by = [&]<PieceType type>(Bitboard checks) {
    for (Bitboard set = pieces(b, us, type); set;) {
      const Square from = pop_lsb(set);
      Bitboard targets = piece_attacks(type, from, occ);
      // Leaving the line to the enemy king uncovers a check from behind.
      targets &= st->dcheckers & bit(from) ? checks | ~ray[eksq][from] : checks;
      sink.add_all(from, legal_targets<us>(b, from, targets & ~occ));
    }
  };
  const Bitboard diagonal_checks = bishop_attacks(eksq, occ), straight_checks = rook_attacks(eksq, occ);
  gen_checks_by.template operator()<KNIGHT>(knight_attacks[eksq]);
  gen_checks_by.template operator()<BISHOP>(diagonal_checks);
  gen_checks_by.template operator()<ROOK>(straight_checks);
  gen_checks_by.template operator()<QUEEN>(diagonal_checks | straight_checks);
}

// Runs a generator for the side to move into the sink.
template <class Sink, class Generate>
void for_side_to_move(const Board& b, Sink& sink, Generate generate) {
  if (b.turn == WHITE)
    generate.template operator()<WHITE>(sink);
  else
    generate.template operator()<BLACK>(sink);
}

// Runs a generator for the side to move and returns the end of the list.
template <class Generate>
Move* write_moves(const Board& b, Move* list, Generate generate) {
  MoveWriter sink{list};
  for_side_to_move(b, sink, generate);
  return sink.end;
}

}  // namespace

Move* gen_moves(const Board& b, Move* list) {
  return write_moves(b, list, [&]<Color us>(MoveWriter& sink) { gen_moves<us>(b, sink); });
}

int count_moves(const Board& b) {
  MoveCounter sink;
  for_side_to_move(b, sink, [&]<Color us>(MoveCounter& counter) { gen_moves<us>(b, counter); });
  return sink.count;
}

Move* gen_non_evasions(const Board& b, Move* list) {
  return write_moves(b, list, [&]<Color us>(MoveWriter& sink) { gen_non_evasions<us>(b, sink); });
}

Move* gen_evasions(const Board& b, Move* list) {
  return write_moves(b, list, [&]<Color us>(MoveWriter& sink) { gen_evasions<us>(b, sink); });
}

Move* gen_castling(const Board& b, Move* list) {
  return write_moves(b, list, [&]<Color us>(MoveWriter& sink) { gen_castling<us>(b, sink); });
}

Move* gen_piece_moves(const Board& b, Bitboard targets, Move* list, bool with_king) {
  return write_moves(b, list,
                     [&]<Color us>(MoveWriter& sink) { gen_piece_moves<us>(b, targets, with_king, sink); });
}

Move* gen_pawn_moves(const Board& b, Bitboard targets, Move* list, bool with_underpromotions) {
  return write_moves(b, list, [&]<Color us>(MoveWriter& sink) {
    gen_pawn_moves<us>(b, targets, with_underpromotions, sink);
  });
}

Move* gen_quiet_checks(const Board& b, Move* list) {
  return write_moves(b, list, [&]<Color us>(MoveWriter& sink) { gen_quiet_checks<us>(b, sink); });
}
