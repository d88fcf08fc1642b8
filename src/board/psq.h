// Material values and the piece-square table the Board keeps its sums from,
// constants computed as the program compiles.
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

// The placement terms, by file or rank.
constexpr int psq_center[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int psq_knight_rank[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
constexpr int psq_king_file[8] = {3, 4, 2, 0, 0, 2, 4, 3};
constexpr int psq_king_rank[8] = {1, 0, -2, -3, -4, -5, -6, -7};

// What standing on s is worth to a White piece of type t, material aside.
constexpr ScorePair psq_placement(PieceType t, Square s) {
  const int f = file_of(s), r = rank_of(s);
  const int cf = psq_center[f], cr = psq_center[r];
  const bool long_diagonal = r == f || r + f == 7;
  switch (t) {
    case PAWN: {
      int op = 3 * cf;
      if (s == D3 || s == E3 || s == D5 || s == E5) op += 10;
      if (s == D4 || s == E4) op += 20;
      return {op, 0};
    }
    case KNIGHT: return {5 * (cf + cr) + 5 * psq_knight_rank[r], 5 * (cf + cr)};
    case BISHOP:
      return {2 * (cf + cr) - (r == 0 ? 10 : 0) + (long_diagonal ? 4 : 0), 3 * (cf + cr)};
    case ROOK: return {3 * cf + (r == 6 ? 8 : 0), r == 6 ? 8 : 0};
    case QUEEN: return {r == 0 ? -5 : 0, 4 * (cf + cr)};
    default: return {10 * (psq_king_rank[r] + psq_king_file[f]), 12 * (cf + cr)};
  }
}

// From White's side; a Black piece on s reads the entry of flip_rank(s).
// Material is included, except in the king's entries.
inline constexpr auto psq_table = [] {
  std::array<std::array<ScorePair, 64>, 6> table{};
  for (PieceType t = PAWN; t <= KING; ++t)
    for (Square s = 0; s < 64; ++s) table[t][s] = psq_placement(t, s) + (t == KING ? ScorePair{} : piece_value[t]);
  return table;
}();

inline ScorePair psq_value(Color c, PieceType t, Square s) {
  return psq_table[t][c == WHITE ? s : flip_rank(s)];
}
