// Square sets, board geometry, sliding attacks and hashing keys: every table is
// filled once by init_tables() and read-only afterwards.
#pragma once

#include <cassert>

// pext indexes the sliding attacks where the processor has BMI2, except on
// AMD's before Zen 3: there it is slow microcode, and a magic multiplication
// is faster.
#if defined(__BMI2__) && !defined(__bdver4__) && !defined(__znver1__) && !defined(__znver2__)
#define SLIDERS_BY_PEXT
#include <immintrin.h>
#endif

#include "bitboard/types.h"

constexpr Bitboard FILE_A_BB = 0x0101010101010101ULL;
constexpr Bitboard RANK_1_BB = 0xffULL;
constexpr Bitboard NOT_FILE_A = 0xfefefefefefefefeULL;
constexpr Bitboard NOT_FILE_H = 0x7f7f7f7f7f7f7f7fULL;

constexpr Bitboard bit(Square s) { return Bitboard(1) << s; }
constexpr Bitboard file_bb(int file) { return FILE_A_BB << file; }
constexpr Bitboard rank_bb(int rank) { return RANK_1_BB << (8 * rank); }

// The builtins are undefined for an empty set.
inline Square lsb(Bitboard b) {
  assert(b);
  return __builtin_ctzll(b);
}
inline Square msb(Bitboard b) {
  assert(b);
  return 63 ^ __builtin_clzll(b);
}
inline int popcount(Bitboard b) { return __builtin_popcountll(b); }
inline bool several(Bitboard b) { return (b & (b - 1)) != 0; }

inline Square pop_lsb(Bitboard& b) {
  Square s = lsb(b);
  b &= b - 1;
  return s;
}

// Pawn set shifts seen from colour c: one rank forward, and the captures
// towards the a-file and towards the h-file.
inline Bitboard pawn_push(Color c, Bitboard b) { return c == WHITE ? b << 8 : b >> 8; }
inline Bitboard pawn_captures_a(Color c, Bitboard p) {
  return c == WHITE ? (p & NOT_FILE_A) << 7 : (p & NOT_FILE_A) >> 9;
}
inline Bitboard pawn_captures_h(Color c, Bitboard p) {
  return c == WHITE ? (p & NOT_FILE_H) << 9 : (p & NOT_FILE_H) >> 7;
}

extern Bitboard king_attacks[64];
extern Bitboard knight_attacks[64];
extern Bitboard pawn_attacks[2][64];
extern Bitboard bishop_pseudo_attacks[64];
extern Bitboard rook_pseudo_attacks[64];
// pseudo_attacks[c][t][s]: what a piece of colour c and type t on s attacks
// on an empty board (a pawn's captures).
extern Bitboard pseudo_attacks[2][6][64];
// segment[a][b]: squares walked from a to b on a shared line, a excluded, b included.
extern Bitboard segment[64][64];
// ray[a][b]: from a (excluded) through b up to the board edge.
extern Bitboard ray[64][64];
extern int distance[64][64];
extern Bitboard adjacent_files[8];
extern Bitboard file_ahead[2][64];
extern Bitboard pawn_attack_span[2][64];
extern Bitboard king_front[2][64];

extern uint64_t piece_keys[2][6][64];
extern uint64_t turn_key;
extern uint64_t castling_keys[16];
extern uint64_t ep_keys[64];

// One sliding-attack lookup in the square's own segment of the attack table:
// pext packs the relevant occupancy into the index, or a magic multiplier
// folds it into one.
struct SliderMagic {
  Bitboard mask;
  const Bitboard* attacks;
#ifndef SLIDERS_BY_PEXT
  uint64_t magic;
  int shift;
#endif

  Bitboard index(Bitboard occupancy) const {
#ifdef SLIDERS_BY_PEXT
    return _pext_u64(occupancy, mask);
#else
    return ((occupancy & mask) * magic) >> shift;
#endif
  }
  Bitboard lookup(Bitboard occupancy) const { return attacks[index(occupancy)]; }
};

extern SliderMagic bishop_magics[64];
extern SliderMagic rook_magics[64];

inline Bitboard bishop_attacks(Square s, Bitboard occupancy) {
  return bishop_magics[s].lookup(occupancy);
}
inline Bitboard rook_attacks(Square s, Bitboard occupancy) {
  return rook_magics[s].lookup(occupancy);
}
inline Bitboard queen_attacks(Square s, Bitboard occupancy) {
  return bishop_attacks(s, occupancy) | rook_attacks(s, occupancy);
}

// Attacks of any piece but a pawn (pawns need a colour: use pawn_attacks).
inline Bitboard piece_attacks(PieceType type, Square s, Bitboard occupancy) {
  switch (type) {
    case KNIGHT: return knight_attacks[s];
    case BISHOP: return bishop_attacks(s, occupancy);
    case ROOK: return rook_attacks(s, occupancy);
    case QUEEN: return queen_attacks(s, occupancy);
    default: return king_attacks[s];
  }
}

// Whether a piece of colour c and type t on s attacks `target` with the given
// occupancy: its empty-board reach and the squares in between are read, with
// no attack set built and no branch on the type, which a loop over moves
// could not predict.
inline bool attacks_square(Color c, PieceType t, Square s, Square target, Bitboard occupancy) {
  return int(bool(pseudo_attacks[c][t][s] & bit(target))) & int(!(segment[s][target] & occupancy & ~bit(target)));
}

void init_magics();
void init_tables();
