// The lines, the empty-board attacks and the hashing keys, built once at start-up.
#include "bitboard/bitboard.h"

Bitboard bishop_pseudo_attacks[64];
Bitboard rook_pseudo_attacks[64];
Bitboard pseudo_attacks[2][6][64];
Bitboard segment[64][64];
Bitboard ray[64][64];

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

void init_pseudo_attacks() {
  for (Square s = 0; s < 64; ++s) {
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

}  // namespace

void init_tables() {
  init_magics();
  init_keys();
  init_pseudo_attacks();
  init_lines();
}
