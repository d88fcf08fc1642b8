// Material values and the piece-square table the Board keeps its sums from.
#pragma once

#include <array>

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

// The one home of the material values, which the evaluation, the exchange
// values and the search's material tests all read.
constexpr ScorePair piece_value[6] = {
    {80, 100}, {330, 330}, {330, 330}, {545, 545}, {1000, 1000}, {20000, 20000}};

// One phase of piece_value by PieceType, with NO_PIECE (an empty square) last
// at 0, for tables indexed by whatever stands on a square.
using PhaseValues = std::array<int32_t, 7>;
constexpr PhaseValues phase_values(int32_t ScorePair::*phase) {
  PhaseValues values{};
  for (PieceType t = PAWN; t <= KING; ++t) values[t] = piece_value[t].*phase;
  return values;
}
constexpr PhaseValues opening_value = phase_values(&ScorePair::op);
constexpr PhaseValues endgame_value = phase_values(&ScorePair::eg);

// From White's side; a Black piece on s reads the entry of flip_rank(s).
// Material is included, except in the king's entries.
extern ScorePair psq_table[6][64];

inline ScorePair psq_value(Color c, PieceType t, Square s) {
  return psq_table[t][c == WHITE ? s : flip_rank(s)];
}

void init_psq();
