// Square sets, board geometry and sliding attacks. The geometry tables are
// constants, computed as the program compiles; the sliding attacks are looked
// up in tables filled once by init_magics() and read-only afterwards.
#pragma once

#include <array>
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
constexpr Bitboard light_squares = 0x55aa55aa55aa55aaULL;
constexpr Bitboard dark_squares = ~light_squares;

constexpr Bitboard bit(Square s) { return Bitboard(1) << s; }
constexpr Bitboard file_bb(int file) { return FILE_A_BB << file; }
constexpr Bitboard rank_bb(int rank) { return RANK_1_BB << (8 * rank); }

// The builtins are undefined for an empty set.
constexpr Square lsb(Bitboard b) {
  assert(b);
  return __builtin_ctzll(b);
}
constexpr Square msb(Bitboard b) {
  assert(b);
  return 63 ^ __builtin_clzll(b);
}
constexpr int popcount(Bitboard b) { return __builtin_popcountll(b); }
constexpr bool several(Bitboard b) { return (b & (b - 1)) != 0; }

constexpr Square pop_lsb(Bitboard& b) {
  Square s = lsb(b);
  b &= b - 1;
  return s;
}

// Pawn set shifts seen from colour c: one rank forward, and the captures
// towards the a-file and towards the h-file.
constexpr Bitboard pawn_push(Color c, Bitboard b) { return c == WHITE ? b << 8 : b >> 8; }
constexpr Bitboard pawn_captures_a(Color c, Bitboard p) {
  return c == WHITE ? (p & NOT_FILE_A) << 7 : (p & NOT_FILE_A) >> 9;
}
constexpr Bitboard pawn_captures_h(Color c, Bitboard p) {
  return c == WHITE ? (p & NOT_FILE_H) << 9 : (p & NOT_FILE_H) >> 7;
}

constexpr int abs_diff(int a, int b) { return a > b ? a - b : b - a; }

// A set for each square.
using SquareSets = std::array<Bitboard, 64>;

// One step of a move, in ranks and files: a leaper's whole move, or a
// slider's move to the next square of its line.
struct Step {
  int rank, file;
};
inline constexpr Step KING_STEPS[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
inline constexpr Step KNIGHT_STEPS[8] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
inline constexpr Step BISHOP_STEPS[4] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
inline constexpr Step ROOK_STEPS[4] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};

// The square one step from s, NO_SQUARE off the board.
constexpr Square step_from(Square s, Step step) {
  const int r = rank_of(s) + step.rank, f = file_of(s) + step.file;
  return r >= 0 && r < 8 && f >= 0 && f < 8 ? make_square(f, r) : NO_SQUARE;
}

// What a piece moving by one of `steps` reaches from each square.
constexpr SquareSets leaper_attacks(const Step (&steps)[8]) {
  SquareSets attacks{};
  for (Square s = 0; s < 64; ++s)
    for (Step step : steps)
      if (const Square to = step_from(s, step); to != NO_SQUARE) attacks[s] |= bit(to);
  return attacks;
}

inline constexpr SquareSets king_attacks = leaper_attacks(KING_STEPS);
inline constexpr SquareSets knight_attacks = leaper_attacks(KNIGHT_STEPS);
inline constexpr auto pawn_attacks = [] {
  std::array<SquareSets, 2> attacks{};
  for (Color c = WHITE; c <= BLACK; ++c)
    for (Square s = 0; s < 64; ++s) attacks[c][s] = pawn_captures_a(c, bit(s)) | pawn_captures_h(c, bit(s));
  return attacks;
}();

// distance[a][b]: the king moves from a to b.
inline constexpr auto distance = [] {
  std::array<std::array<int, 64>, 64> d{};
  for (Square a = 0; a < 64; ++a) {
    const int rank = rank_of(a), file = file_of(a);
    std::array<int, 64>& from_a = d[a];
    for (Square b = 0; b < 64; ++b) {
      const int ranks = abs_diff(rank, rank_of(b)), files = abs_diff(file, file_of(b));
      from_a[b] = ranks > files ? ranks : files;
    }
  }
  return d;
}();

// adjacent_files[f]: the files on either side of file f.
inline constexpr auto adjacent_files = [] {
  std::array<Bitboard, 8> files{};
  for (int f = 0; f < 8; ++f) files[f] = (f > 0 ? file_bb(f - 1) : 0) | (f < 7 ? file_bb(f + 1) : 0);
  return files;
}();

// The ranks in front of `rank` for colour c.
constexpr Bitboard ranks_ahead(Color c, int rank) {
  Bitboard ahead = 0;
  for (int r = 0; r < 8; ++r)
    if (c == WHITE ? r > rank : r < rank) ahead |= rank_bb(r);
  return ahead;
}

// By colour and square s, the part of sets(s) in front of s.
template <typename Sets>
constexpr std::array<SquareSets, 2> ahead_part(Sets sets) {
  std::array<SquareSets, 2> ahead{};
  for (Color c = WHITE; c <= BLACK; ++c)
    for (Square s = 0; s < 64; ++s) ahead[c][s] = sets(s) & ranks_ahead(c, rank_of(s));
  return ahead;
}

// By colour c and square s, what lies in front of s: its file; the adjacent
// files, which a pawn on s may still attack; the king's squares.
inline constexpr auto file_ahead = ahead_part([](Square s) { return file_bb(file_of(s)); });
inline constexpr auto pawn_attack_span = ahead_part([](Square s) { return adjacent_files[file_of(s)]; });
inline constexpr auto king_front = ahead_part([](Square s) { return king_attacks[s]; });

// Walks each direction from s, stopping after the first occupied square.
constexpr Bitboard walk_attacks(Square s, Bitboard occupancy, const Step (&steps)[4]) {
  Bitboard attacks = 0;
  for (Step step : steps)
    for (Square to = step_from(s, step); to != NO_SQUARE; to = step_from(to, step)) {
      attacks |= bit(to);
      if (occupancy & bit(to)) break;
    }
  return attacks;
}

inline constexpr auto bishop_pseudo_attacks = [] {
  SquareSets attacks{};
  for (Square s = 0; s < 64; ++s) attacks[s] = walk_attacks(s, 0, BISHOP_STEPS);
  return attacks;
}();
inline constexpr auto rook_pseudo_attacks = [] {
  SquareSets attacks{};
  for (Square s = 0; s < 64; ++s) attacks[s] = walk_attacks(s, 0, ROOK_STEPS);
  return attacks;
}();

// pseudo_attacks[c][t][s]: what a piece of colour c and type t on s attacks
// on an empty board (a pawn's captures).
inline constexpr auto pseudo_attacks = [] {
  std::array<std::array<SquareSets, 6>, 2> attacks{};
  for (Color c = WHITE; c <= BLACK; ++c) {
    attacks[c][PAWN] = pawn_attacks[c];
    attacks[c][KNIGHT] = knight_attacks;
    attacks[c][BISHOP] = bishop_pseudo_attacks;
    attacks[c][ROOK] = rook_pseudo_attacks;
    for (Square s = 0; s < 64; ++s) attacks[c][QUEEN][s] = bishop_pseudo_attacks[s] | rook_pseudo_attacks[s];
    attacks[c][KING] = king_attacks;
  }
  return attacks;
}();

// segment[a][b]: squares walked from a to b on a shared line, a excluded, b
// included. The lines run in the eight directions of the king's steps.
inline constexpr auto segment = [] {
  std::array<SquareSets, 64> lines{};
  for (Square a = 0; a < 64; ++a)
    for (Step step : KING_STEPS) {
      Bitboard walked = 0;
      for (Square b = step_from(a, step); b != NO_SQUARE; b = step_from(b, step)) lines[a][b] = walked |= bit(b);
    }
  return lines;
}();

// ray[a][b]: from a (excluded) through b up to the board edge.
inline constexpr auto ray = [] {
  std::array<SquareSets, 64> lines{};
  for (Square a = 0; a < 64; ++a)
    for (Step step : KING_STEPS) {
      Bitboard whole = 0;
      for (Square b = step_from(a, step); b != NO_SQUARE; b = step_from(b, step)) whole |= bit(b);
      for (Bitboard b = whole; b;) lines[a][pop_lsb(b)] = whole;
    }
  return lines;
}();
static_assert(ray[A1][B2] == segment[A1][H8]);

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
