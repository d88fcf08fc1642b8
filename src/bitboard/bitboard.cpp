// The hashing keys and the sliding attacks, built once at start-up.
#include "bitboard/bitboard.h"

uint64_t piece_keys[2][6][64];
uint64_t turn_key;
uint64_t castling_keys[16];
uint64_t ep_keys[64];

namespace {

// JSF64, the small fast generator; its seed and the order of the draws fix
// every key, and with them the search's node counts.
struct KeyGenerator {
  uint64_t a = 0xf1ea5eed, b = 0, c = 0, d = 0;

  // k must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined.
  static uint64_t rot(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  KeyGenerator() {
    // b, c and d start at zero, so these draws are thrown away to spread the seed through the
    // state.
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
  // 768 piece keys come first, then the turn key, 16 castling keys and 64 more: an added draw
  // shifts the keys after it.
  for (auto& by_type : piece_keys)
    for (auto& by_square : by_type)
      for (uint64_t& key : by_square) key = rng.next();
  turn_key = rng.next();
  for (uint64_t& key : castling_keys) key = rng.next();
  for (uint64_t& key : ep_keys) key = rng.next();
}

}  // namespace

void init_tables() {
  init_magics();
  init_keys();
}
