// Sliding attacks by magic lookup, checked against a plain walk along the rays.
#include <gtest/gtest.h>

#include <initializer_list>

#include "bitboard/bitboard.h"

namespace {

Bitboard squares(std::initializer_list<Square> list) {
  Bitboard b = 0;
  for (Square s : list) b |= bit(s);
  return b;
}

struct Direction {
  int dr, df;
};
constexpr Direction DIAGONALS[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Direction STRAIGHTS[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

Bitboard slow_attacks(Square s, Bitboard occupancy, const Direction (&dirs)[4]) {
  Bitboard result = 0;
  for (Direction d : dirs)
    for (int r = rank_of(s) + d.dr, f = file_of(s) + d.df; r >= 0 && r < 8 && f >= 0 && f < 8;
         r += d.dr, f += d.df) {
      result |= bit(make_square(f, r));
      if (occupancy & bit(make_square(f, r))) break;
    }
  return result;
}

// Squares whose occupancy can change the attacks: the rays without their last square.
Bitboard relevant(Square s, const Direction (&dirs)[4]) {
  Bitboard result = 0;
  for (Direction d : dirs)
    for (int r = rank_of(s) + d.dr, f = file_of(s) + d.df;
         r + d.dr >= 0 && r + d.dr < 8 && f + d.df >= 0 && f + d.df < 8; r += d.dr, f += d.df)
      result |= bit(make_square(f, r));
  return result;
}

// Every subset of the relevant squares, walked with the carry-rippler trick.
template <typename Lookup>
void expect_all_subsets(const Direction (&dirs)[4], Lookup lookup, const char* piece) {
  for (Square s = 0; s < 64; ++s) {
    const Bitboard mask = relevant(s, dirs);
    Bitboard subset = 0;
    do {
      ASSERT_EQ(lookup(s, subset), slow_attacks(s, subset, dirs)) << piece << " on " << s << " occupancy " << std::hex
                                                                  << subset;
      // The square itself and squares off the lines never matter.
      ASSERT_EQ(lookup(s, subset | bit(s) | ~(mask | slow_attacks(s, 0, dirs))), lookup(s, subset));
      subset = (subset - mask) & mask;
    } while (subset);
  }
}

TEST(Magics, BishopMatchesWalkForEveryOccupancy) {
  expect_all_subsets(DIAGONALS, bishop_attacks, "bishop");
}

// Includes a8, b8, c8 and h8, whose segments hold half as many entries as their masks have subsets.
TEST(Magics, RookMatchesWalkForEveryOccupancy) { expect_all_subsets(STRAIGHTS, rook_attacks, "rook"); }

TEST(Magics, EdgeSquaresOfTheBoard) {
  // Occupied edge squares are outside the masks but still end the rays.
  const Bitboard edges = rank_bb(0) | rank_bb(7) | file_bb(0) | file_bb(7);
  for (Square s = 0; s < 64; ++s) {
    EXPECT_EQ(rook_attacks(s, edges), slow_attacks(s, edges, STRAIGHTS)) << s;
    EXPECT_EQ(bishop_attacks(s, edges), slow_attacks(s, edges, DIAGONALS)) << s;
  }
}

TEST(Magics, KnownAttackSets) {
  EXPECT_EQ(rook_attacks(A1, 0), (file_bb(0) | rank_bb(0)) & ~bit(A1));
  EXPECT_EQ(popcount(rook_attacks(A1, 0)), 14);
  EXPECT_EQ(popcount(bishop_attacks(D4, 0)), 13);

  const Bitboard blockers = squares({E6, C4});
  const Bitboard attacks = rook_attacks(E4, blockers);
  EXPECT_EQ(attacks, squares({E5, E6, D4, C4, F4, G4, H4, E3, E2, E1}));
  EXPECT_EQ(rook_attacks(E4, blockers | squares({E8, A4})), attacks);
  EXPECT_EQ(bishop_attacks(C1, squares({D2, B2})), squares({D2, B2}));
}

TEST(Magics, QueenIsRookAndBishop) {
  const Bitboard occupancies[] = {0, squares({D5, F3, B6, G4}), rank_bb(1) | rank_bb(6), ~Bitboard(0)};
  for (Bitboard occ : occupancies)
    for (Square s = 0; s < 64; ++s) {
      EXPECT_EQ(queen_attacks(s, occ), rook_attacks(s, occ) | bishop_attacks(s, occ));
      EXPECT_EQ(piece_attacks(QUEEN, s, occ), queen_attacks(s, occ));
      EXPECT_EQ(piece_attacks(ROOK, s, occ), rook_attacks(s, occ));
      EXPECT_EQ(piece_attacks(BISHOP, s, occ), bishop_attacks(s, occ));
      EXPECT_EQ(piece_attacks(KNIGHT, s, occ), knight_attacks[s]);
      EXPECT_EQ(piece_attacks(KING, s, occ), king_attacks[s]);
      // Callers never ask for pawns; the lookup falls through to the king's squares.
      EXPECT_EQ(piece_attacks(PAWN, s, occ), king_attacks[s]);
    }
}

}  // namespace
