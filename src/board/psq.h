// Material values and the piece-square table the Board keeps its sums from.
#pragma once

#include "bitboard/types.h"

// An opening and an endgame score, added and subtracted member by member.
struct ScorePair {
  int32_t op = 0;
  int32_t eg = 0;

  constexpr ScorePair& operator+=(ScorePair o) {
    op += o.op;
    eg += o.eg;
    return *this;
  }
  constexpr ScorePair& operator-=(ScorePair o) {
    op -= o.op;
    eg -= o.eg;
    return *this;
  }
  friend constexpr ScorePair operator+(ScorePair a, ScorePair b) { return a += b; }
  friend constexpr ScorePair operator-(ScorePair a, ScorePair b) { return a -= b; }
  friend constexpr bool operator==(ScorePair, ScorePair) = default;
};

constexpr ScorePair piece_value[6] = {
    {80, 100}, {330, 330}, {330, 330}, {545, 545}, {1000, 1000}, {20000, 20000}};

// From White's side; a Black piece on s reads the entry of flip_rank(s).
// Material is included, except in the king's entries.
extern ScorePair psq_table[6][64];

inline ScorePair psq_value(Color c, PieceType t, Square s) {
  return psq_table[t][c == WHITE ? s : flip_rank(s)];
}

void init_psq();
