// The piece-square table, built from a few formulas at start-up.
#include "board/psq.h"

// Fills the table from small per-file and per-rank weights, all seen from White's side. init_psq
// walks the types and squares and adds the material value to what placement returns, leaving the
// king's entries as placement alone. Lookups read zeros until it has run.
ScorePair psq_table[6][64];

namespace {

constexpr int psq_center[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int psq_knight_rank[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
constexpr int psq_king_file[8] = {3, 4, 2, 0, 0, 2, 4, 3};
constexpr int psq_king_rank[8] = {1, 0, -2, -3, -4, -5, -6, -7};

ScorePair placement(PieceType t, Square s) {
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
    // The rank term counts in the opening only: a knight on a1 gets {-40, -30}, one on e4 {15,
    // 10}.
    case KNIGHT: return {5 * (cf + cr) + 5 * psq_knight_rank[r], 5 * (cf + cr)};
    case BISHOP:
      return {2 * (cf + cr) - (r == 0 ? 10 : 0) + (long_diagonal ? 4 : 0), 3 * (cf + cr)};
    case ROOK: return {3 * cf + (r == 6 ? 8 : 0), r == 6 ? 8 : 0};
    case QUEEN: return {r == 0 ? -5 : 0, 4 * (cf + cr)};
    default: return {10 * (psq_king_rank[r] + psq_king_file[f]), 12 * (cf + cr)};
  }
}

}  // namespace

void init_psq() {
  for (PieceType t = PAWN; t <= KING; ++t)
    for (Square s = 0; s < 64; ++s)
      psq_table[t][s] = placement(t, s) + (t == KING ? ScorePair{} : piece_value[t]);
}
