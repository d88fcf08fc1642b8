// The hashing keys: constants drawn, as the program compiles, from a generator
// of fixed seed.
#pragma once

#include <array>
#include <cstdint>

// JSF64, the small fast generator; its seed and the order of the draws fix
// every key, and with them the search's node counts.
struct KeyGenerator {
  uint64_t a = 0xf1ea5eed, b = 0, c = 0, d = 0;

  static constexpr uint64_t rot(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  constexpr KeyGenerator() {
    for (int i = 0; i < 20; ++i) next();
  }

  constexpr uint64_t next() {
    uint64_t e = a - rot(b, 7);
    a = b ^ rot(c, 13);
    b = c + rot(d, 37);
    c = d + e;
    d = e + a;
    return d;
  }
};

// Every key, in the order of the draws.
struct HashKeys {
  std::array<std::array<std::array<uint64_t, 64>, 6>, 2> piece;  // by colour, type and square
  uint64_t turn;
  std::array<uint64_t, 16> castling;  // by set of rights
  std::array<uint64_t, 64> ep;        // by en passant square
};

inline constexpr HashKeys hash_keys = [] {
  HashKeys keys{};
  KeyGenerator rng;
  for (auto& by_type : keys.piece)
    for (auto& by_square : by_type)
      for (uint64_t& key : by_square) key = rng.next();
  keys.turn = rng.next();
  for (uint64_t& key : keys.castling) key = rng.next();
  for (uint64_t& key : keys.ep) key = rng.next();
  return keys;
}();

inline constexpr auto& piece_keys = hash_keys.piece;
inline constexpr uint64_t turn_key = hash_keys.turn;
inline constexpr auto& castling_keys = hash_keys.castling;
inline constexpr auto& ep_keys = hash_keys.ep;

// The first draw after seeding: another would change every node count.
static_assert(piece_keys[0][0][0] == 0x4b39c42db38fcdf5);
