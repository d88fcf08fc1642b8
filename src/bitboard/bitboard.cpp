// Geometry tables and hashing keys, built once at start-up.
#include "bitboard/bitboard.h"

#include <algorithm>
#include <cstdlib>

Bitboard king_attacks[64];
Bitboard knight_attacks[64];
Bitboard pawn_attacks[2][64];
Bitboard bishop_pseudo_attacks[64];
Bitboard rook_pseudo_attacks[64];
Bitboard pseudo_attacks[2][6][64];
Bitboard segment[64][64];
Bitboard ray[64][64];
int distance[64][64];
Bitboard adjacent_files[8];
Bitboard file_ahead[2][64];
Bitboard pawn_attack_span[2][64];
Bitboard king_front[2][64];

uint64_t piece_keys[2][6][64];
uint64_t turn_key;
uint64_t castling_keys[16];
uint64_t ep_keys[64];

namespace {

// JSF64, the small fast generator; its seed and the order of the draws fix
// every key, and with them the search's node counts.
struct KeyGenerator {
  uint64_t a = 0xf1ea5eed, b = 0, c = 0, d = 0;

  static uint64_t rot(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  KeyGenerator() {
    for (int i = 0; i < 20; ++i) next();
  }

  uint64_t next() {
    uint64_t e = a - rot(b, 7);
    a = b ^ rot(c, 13);
    b = c + rot(d, 37);
    c = d + e;
    d = e + a;
    return d;
  }
};

void init_keys() {
  KeyGenerator rng;
  for (auto& by_type : piece_keys)
    for (auto& by_square : by_type)
      for (uint64_t& key : by_square) key = rng.next();
  turn_key = rng.next();
  for (uint64_t& key : castling_keys) key = rng.next();
  for (uint64_t& key : ep_keys) key = rng.next();
}

// The square (file + df, rank + dr) as a set, empty when it is off the board.
Bitboard offset_bb(Square s, int dr, int df) {
  int r = rank_of(s) + dr, f = file_of(s) + df;
  return r >= 0 && r < 8 && f >= 0 && f < 8 ? bit(make_square(f, r)) : 0;
}

void init_leapers() {
  constexpr int KING_STEPS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                    {0, 1},   {1, -1}, {1, 0},  {1, 1}};
  constexpr int KNIGHT_STEPS[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                      {1, -2},  {1, 2},  {2, -1},  {2, 1}};
  for (Square s = 0; s < 64; ++s) {
    for (auto [dr, df] : KING_STEPS) king_attacks[s] |= offset_bb(s, dr, df);
    for (auto [dr, df] : KNIGHT_STEPS) knight_attacks[s] |= offset_bb(s, dr, df);
    pawn_attacks[WHITE][s] = offset_bb(s, 1, -1) | offset_bb(s, 1, 1);
    pawn_attacks[BLACK][s] = offset_bb(s, -1, -1) | offset_bb(s, -1, 1);
    bishop_pseudo_attacks[s] = bishop_attacks(s, 0);
    rook_pseudo_attacks[s] = rook_attacks(s, 0);
    for (Color c : {WHITE, BLACK}) {
      pseudo_attacks[c][PAWN][s] = pawn_attacks[c][s];
      for (PieceType t = KNIGHT; t <= KING; ++t) pseudo_attacks[c][t][s] = piece_attacks(t, s, 0);
    }
  }
}

void init_lines() {
  constexpr int DIRECTIONS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                    {0, 1},   {1, -1}, {1, 0},  {1, 1}};
  for (Square a = 0; a < 64; ++a) {
    for (auto [dr, df] : DIRECTIONS) {
      Bitboard walked = 0;
      for (int r = rank_of(a) + dr, f = file_of(a) + df; r >= 0 && r < 8 && f >= 0 && f < 8;
           r += dr, f += df) {
        walked |= bit(make_square(f, r));
        segment[a][make_square(f, r)] = walked;
      }
      for (Bitboard b = walked; b;) ray[a][pop_lsb(b)] = walked;
    }
  }
}

void init_pawn_spans() {
  for (int f = 0; f < 8; ++f)
    adjacent_files[f] = (f > 0 ? file_bb(f - 1) : 0) | (f < 7 ? file_bb(f + 1) : 0);

  Bitboard ranks_ahead[2][8] = {};
  for (int r = 0; r < 8; ++r)
    for (int other = 0; other < 8; ++other) {
      if (other > r) ranks_ahead[WHITE][r] |= rank_bb(other);
      if (other < r) ranks_ahead[BLACK][r] |= rank_bb(other);
    }

  for (Color c : {WHITE, BLACK})
    for (Square s = 0; s < 64; ++s) {
      Bitboard ahead = ranks_ahead[c][rank_of(s)];
      file_ahead[c][s] = file_bb(file_of(s)) & ahead;
      pawn_attack_span[c][s] = adjacent_files[file_of(s)] & ahead;
      king_front[c][s] = king_attacks[s] & ahead;
    }
}

void init_distance() {
  for (Square a = 0; a < 64; ++a)
    for (Square b = 0; b < 64; ++b)
      distance[a][b] = std::max(std::abs(rank_of(a) - rank_of(b)), std::abs(file_of(a) - file_of(b)));
}

}  // namespace

void init_tables() {
  init_magics();
  init_keys();
  init_leapers();
  init_lines();
  init_pawn_spans();
  init_distance();
}
