// Bit primitives, geometry tables and hashing keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "bitboard/bitboard.h"
#include "bitboard/keys.h"

namespace {

// Checks the low-level bit operations, the precomputed geometry tables and the hash keys against
// hand-written answers or against relations computed on the spot. squares() folds a list into the
// mask used as input or expected value; a square listed twice still sets one bit. The table-driven
// tests pin chosen entries, while the nested loops compare tables with each other over whole
// ranges of squares. No test changes shared state, so their order does not matter, but none of
// them fills the tables either: these must be ready before the first test runs.
Bitboard squares(std::initializer_list<Square> list) {
  Bitboard b = 0;
  for (Square s : list) b |= bit(s);
  return b;
}

TEST(BitPrimitives, LowestHighestAndCount) {
  struct Case {
    Bitboard b;
    Square low, high;
    int count;
    bool several;
  };
  const Case cases[] = {
      {bit(A1), A1, A1, 1, false},
      {bit(H8), H8, H8, 1, false},
      {squares({B2, G7}), B2, G7, 2, true},
      {~Bitboard(0), A1, H8, 64, true},
      {rank_bb(3), A4, H4, 8, true},
      {file_bb(7), H1, H8, 8, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lsb(c.b), c.low) << std::hex << c.b;
    EXPECT_EQ(msb(c.b), c.high) << std::hex << c.b;
    EXPECT_EQ(popcount(c.b), c.count) << std::hex << c.b;
    EXPECT_EQ(several(c.b), c.several) << std::hex << c.b;
  }
  // An empty board is asked only this question, because it has no lowest or highest square to
  // expect.
  EXPECT_FALSE(several(0));
}

TEST(BitPrimitives, PopLsbWalksSquaresInAscendingOrder) {
  Bitboard b = squares({H8, A1, E4, D4, B7});
  // Ascending means by square index, rank * 8 + file: 0, 27, 28, 49, 63. So d4 comes before e4,
  // and b7 after both, although its file is further left.
  const Square expected[] = {A1, D4, E4, B7, H8};
  for (Square s : expected) EXPECT_EQ(pop_lsb(b), s);
  // Five pops must also have cleared the five bits, as loops that run until the board is zero
  // depend on it.
  EXPECT_EQ(b, 0u);
}

TEST(BitPrimitives, PawnShiftsStayOnTheBoard) {
  // Pawns on the a- and h-files must not wrap round to the other edge.
  const Bitboard edge = squares({A2, H2, A7, H7});
  // One step up and towards the a-file adds 7 to the index. For the pawn on a2 that gives 8 + 7 =
  // 15, which is h2, so a-file pawns have to be masked out; only h2 and h7 yield a target.
  EXPECT_EQ(pawn_captures_a(WHITE, edge), squares({G3, G8}));
  // The mirror case adds 9: h2 would give 15 + 9 = 24, which is a4.
  EXPECT_EQ(pawn_captures_h(WHITE, edge), squares({B3, B8}));
  EXPECT_EQ(pawn_captures_a(BLACK, edge), squares({G1, G6}));
  EXPECT_EQ(pawn_captures_h(BLACK, edge), squares({B1, B6}));
  // The pawns on h8 and, below, a1 have no square ahead, so their bits must vanish rather than
  // reappear elsewhere.
  EXPECT_EQ(pawn_push(WHITE, squares({E2, H8})), bit(E3));
  EXPECT_EQ(pawn_push(BLACK, squares({E7, A1})), bit(E6));
}

TEST(Geometry, TableEntries) {
  struct Case {
    const char* name;
    Bitboard actual, expected;
  };
  // A segment leaves out its first square and includes its last, so neighbours give just the
  // target, and the two directions of one line differ. A ray starts the same way but runs on to
  // the edge. Both are 0 for equal squares or squares not on a common line, which lets a nonzero
  // test double as an alignment test.
  const Case cases[] = {
      {"segment a1 a1", segment[A1][A1], 0},
      {"ray a1 a1", ray[A1][A1], 0},
      {"segment b1 c3 (knight jump)", segment[B1][C3], 0},
      {"ray b1 c3 (knight jump)", ray[B1][C3], 0},
      {"segment a1 b3 (not aligned)", segment[A1][B3], 0},
      {"segment e4 e5 (adjacent)", segment[E4][E5], bit(E5)},
      {"segment e4 d3 (adjacent)", segment[E4][D3], bit(D3)},
      {"segment a1 h8", segment[A1][H8], squares({B2, C3, D4, E5, F6, G7, H8})},
      {"segment h8 a1", segment[H8][A1], squares({G7, F6, E5, D4, C3, B2, A1})},
      {"segment a1 h1", segment[A1][H1], rank_bb(0) & ~bit(A1)},
      {"segment c2 f5", segment[C2][F5], squares({D3, E4, F5})},
      {"ray a1 b2", ray[A1][B2], ray[A1][H8]},
      {"ray e1 e4", ray[E1][E4], file_bb(4) & ~squares({E1})},
      {"ray e4 e1", ray[E4][E1], squares({E3, E2, E1})},
      {"ray h1 g2", ray[H1][G2], squares({G2, F3, E4, D5, C6, B7, A8})},
      {"pawn white a2", pawn_attacks[WHITE][A2], bit(B3)},
      {"pawn white h7", pawn_attacks[WHITE][H7], bit(G8)},
      {"pawn white e8", pawn_attacks[WHITE][E8], 0},
      {"pawn black e1", pawn_attacks[BLACK][E1], 0},
      {"pawn black d5", pawn_attacks[BLACK][D5], squares({C4, E4})},
      {"knight a1", knight_attacks[A1], squares({B3, C2})},
      {"knight d4", knight_attacks[D4], squares({B3, B5, C2, C6, E2, E6, F3, F5})},
      {"knight h8", knight_attacks[H8], squares({G6, F7})},
      {"king a1", king_attacks[A1], squares({A2, B1, B2})},
      {"king h5", king_attacks[H5], squares({G4, H4, G5, G6, H6})},
      {"adjacent files a", adjacent_files[0], file_bb(1)},
      {"adjacent files h", adjacent_files[7], file_bb(6)},
      {"adjacent files d", adjacent_files[3], file_bb(2) | file_bb(4)},
      {"file ahead white e8", file_ahead[WHITE][E8], 0},
      {"file ahead black e2", file_ahead[BLACK][E2], bit(E1)},
      {"file ahead white c5", file_ahead[WHITE][C5], squares({C6, C7, C8})},
      {"attack span white a2", pawn_attack_span[WHITE][A2], file_bb(1) & ~squares({B1, B2})},
      {"attack span black e4", pawn_attack_span[BLACK][E4], squares({D3, D2, D1, F3, F2, F1})},
      {"king front white e1", king_front[WHITE][E1], squares({D2, E2, F2})},
      {"king front black e1", king_front[BLACK][E1], 0},
      {"king front black h8", king_front[BLACK][H8], squares({G7, H7})},
      {"bishop pseudo a1", bishop_pseudo_attacks[A1], segment[A1][H8]},
      {"rook pseudo d4", rook_pseudo_attacks[D4], (file_bb(3) | rank_bb(3)) & ~bit(D4)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Distance counts king steps, the larger of the file and rank differences: e4 to f6 is one file
// and two ranks, hence 2.
TEST(Geometry, Distance) {
  EXPECT_EQ(distance[A1][H8], 7);
  EXPECT_EQ(distance[E4][F6], 2);
  EXPECT_EQ(distance[C3][C3], 0);
  EXPECT_EQ(distance[A8][H1], 7);
  EXPECT_EQ(distance[B1][B8], 7);
}

// Lines are the same from both ends, and a segment is as long as the king
// distance it covers.
TEST(Geometry, SegmentsAndRaysAgreeOnEveryPair) {
  for (Square a = 0; a < 64; ++a)
    for (Square b = 0; b < 64; ++b) {
      const int dr = std::abs(rank_of(a) - rank_of(b)), df = std::abs(file_of(a) - file_of(b));
      // Aligned means the same rank, file or diagonal. From b1 to c3, dr is 2 and df is 1, so no
      // line joins them.
      const bool aligned = a != b && (dr == 0 || df == 0 || dr == df);
      // ASSERT ends the test at the first bad pair, where EXPECT could report thousands of the
      // 4096.
      ASSERT_EQ(segment[a][b] != 0, aligned) << a << ' ' << b;
      ASSERT_EQ(ray[a][b] != 0, aligned) << a << ' ' << b;
      if (!aligned) continue;
      ASSERT_EQ(popcount(segment[a][b]), distance[a][b]) << a << ' ' << b;
      ASSERT_TRUE(segment[a][b] & bit(b));
      ASSERT_FALSE(segment[a][b] & bit(a));
      ASSERT_EQ(segment[a][b] & ~ray[a][b], 0u) << a << ' ' << b;
      // With the end square removed from each, both directions must leave the same squares
      // between: a1 to d4 and d4 to a1 both keep b2 and c3. Callers may therefore pass the two
      // ends in either order when they mask the target out.
      ASSERT_EQ(segment[a][b] & ~bit(b), segment[b][a] & ~bit(a)) << a << ' ' << b;
      // The ray runs on to the edge: it is the segment to the last square on it.
      const Square far_end = a < b ? msb(ray[a][b]) : lsb(ray[a][b]);
      // Along a ray the indices only rise or only fall, so the furthest square is the highest bit
      // if b is above a, and the lowest otherwise. For e4 towards e1 the ray is e3, e2, e1 and its
      // lowest bit is e1.
      ASSERT_EQ(ray[a][b], segment[a][far_end]) << a << ' ' << b;
    }
}

// The line test answers as the attack set would, for every piece, square and
// target, on boards from empty to crowded.
TEST(Geometry, AttacksSquareMatchesTheAttackSets) {
  const Bitboard occupancies[] = {0, 0x0000001818000000ULL, 0x00ff00000000ff00ULL, 0x5a3c7e99a5c3e718ULL, ~Bitboard(0)};
  for (const Bitboard occ : occupancies)
    for (Color c : {WHITE, BLACK})
      for (PieceType t = PAWN; t <= KING; ++t)
        for (Square s = 0; s < 64; ++s) {
          // Pawns need their own table because their attacks depend on colour, which
          // piece_attacks() does not take.
          const Bitboard attacks = t == PAWN ? pawn_attacks[c][s] : piece_attacks(t, s, occ);
          for (Square target = 0; target < 64; ++target)
            ASSERT_EQ(attacks_square(c, t, s, target, occ), (attacks & bit(target)) != 0)
                << "colour " << c << " type " << t << " on " << s << " target " << target << " occupancy " << occ;
        }
}

// These values are fixed on purpose. A change to how the keys are drawn shows here first, and
// changed piece keys also alter the start position's keys expected in the FEN tests.
TEST(HashKeys, FirstDrawsAfterSeeding) {
  EXPECT_EQ(piece_keys[WHITE][PAWN][A1], 0x4b39c42db38fcdf5u);
  EXPECT_EQ(piece_keys[WHITE][PAWN][B1], 0xaee2c9e919833f29u);
  EXPECT_EQ(piece_keys[BLACK][KING][H8], 0x0c0cfb3931e9b8eeu);
  EXPECT_EQ(turn_key, 0xef5ba8ce7be6fb9du);
  EXPECT_EQ(castling_keys[0], 0xe2eb320fe8f4f272u);
  EXPECT_EQ(castling_keys[15], 0x83c6f9b3258e77a3u);
  EXPECT_EQ(ep_keys[0], 0xbf89daee2badc4acu);
  EXPECT_EQ(ep_keys[63], 0x985c900d22b5a1dcu);
}

TEST(HashKeys, AllDistinct) {
  // Two colours, six piece types and 64 squares make 768 keys, read as one contiguous run.
  std::vector<uint64_t> keys(&piece_keys[0][0][0], &piece_keys[0][0][0] + 768);
  keys.push_back(turn_key);
  keys.insert(keys.end(), std::begin(castling_keys), std::end(castling_keys));
  keys.insert(keys.end(), std::begin(ep_keys), std::end(ep_keys));
  // Sorting puts equal keys side by side for adjacent_find and the smallest key in front.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  // If the smallest is not zero, none is. A zero key would leave a hash unchanged when XORed in,
  // hiding whatever it stands for.
  EXPECT_NE(keys.front(), 0u);
}

}  // namespace
