// Mobility, king safety, rooks, trapped pieces and threats.
#include <gtest/gtest.h>

#include "probe.h"

namespace {

// A position and the score one term must give White there. It serves the mobility and king safety
// tables, which both use the default side of Probe.
struct TermCase {
  const char* name;
  const char* fen;
  // Opening and endgame halves as left in White's own accumulator, so a penalty is negative.
  // Whatever a term writes to Black's accumulator is not compared.
  ScorePair white;
};

// The rows build on each other: a lone rook with 14 squares earns (14, 28), and two doubled rooks
// earn exactly twice that, (28, 56), because neither shortens the other's file.
TEST(Mobility, CountsTheSafeSquaresOfEachPiece) {
  const TermCase cases[] = {
      {"knight in the corner, both squares under enemy pawns", "7k/8/8/8/2p5/3p4/8/N6K w - - 0 1", {-12, -12}},
      {"rook on an open board: 14 squares", "7k/8/8/8/3R4/8/8/K7 w - - 0 1", {14, 28}},
      {"queen counted along lines (14) and diagonals (13)", "8/7k/8/8/3Q4/8/8/1K6 w - - 0 1", {14, 28}},
      {"doubled rooks look through each other", "k6K/8/8/8/8/8/3R4/3R4 w - - 0 1", {28, 56}},
      // Rook d1: 8 squares, stopped by the queen; queen d2: 14 through the rook, 9 diagonal.
      {"nothing looks through the queen", "k6K/8/8/8/8/8/3Q4/3R4 w - - 0 1", {18, 36}},
  };
  // A new Probe for each row matters, since run() clears only the accumulators and leaves the rest
  // of the context as the last term left it.
  for (const TermCase& c : cases) EXPECT_EQ(Probe(c.fen).run(eval_mobility), c.white) << c.name;
}

TEST(KingSafety, NoPenaltyWithoutAttackersNearTheKing) {
  EXPECT_EQ(Probe(START_FEN, WHITE).run(eval_king_safety), ScorePair{});
  EXPECT_EQ(Probe(START_FEN, BLACK).run(eval_king_safety), ScorePair{});
}

// The penalty is weight times count, in the opening half only. With the knight it is 6 * (2 + 2) =
// 24; the rook on g8 raises the count to 5, giving 30, and our rook on a1 brings it back to 4,
// giving 24.
TEST(KingSafety, WeighsAttackersOfTheKingsSurroundings) {
  const TermCase cases[] = {
      // Queen on f1 and f2: weight 8, count 2 + 2 + exposure 2.
      {"queen on the open file beside the king", "k7/8/5q2/8/8/8/6PP/6K1 w - - 0 1", {-32, 0}},
      // The rook behind the queen is found for both squares: weight 16, count 4 + 2.
      {"queen and rook battery", "k4r2/8/5q2/8/8/8/6PP/6K1 w - - 0 1", {-96, 0}},
      // Knight on f1 and g2: weight 6, count 2 + 2.
      {"knight next to the king", "k7/8/8/8/8/4n1P1/5P1P/6K1 w - - 0 1", {-24, 0}},
      {"rook lined up behind one pawn adds to the count", "k5r1/8/8/8/8/4n1P1/5P1P/6K1 w - - 0 1", {-30, 0}},
      {"a square our rook covers counts one less", "k5r1/8/8/8/8/4n1P1/5P1P/R5K1 w - - 0 1", {-24, 0}},
  };
  for (const TermCase& c : cases) EXPECT_EQ(Probe(c.fen).run(eval_king_safety), c.white) << c.name;
}

// The values match king steps, the larger of the file and rank distances: h1 is three files from
// e1, so 3.
TEST(KingSafety, ExposureByDistanceFromTheHomeSquares) {
  EXPECT_EQ(king_exposure[WHITE][G1], 2);
  EXPECT_EQ(king_exposure[WHITE][B1], 0);
  EXPECT_EQ(king_exposure[WHITE][E1], 0);
  EXPECT_EQ(king_exposure[WHITE][H1], 3);
  EXPECT_EQ(king_exposure[WHITE][E4], 3);
  EXPECT_EQ(king_exposure[BLACK][G8], 2);
  EXPECT_EQ(king_exposure[BLACK][H8], 3);
  // From e8 this is two files and seven ranks away, which makes 7 and not 9.
  EXPECT_EQ(king_exposure[BLACK][G1], 7);
}

TEST(Pieces, StartPositionRookIsShutInOnEachSide) {
  EXPECT_EQ(Probe(START_FEN, WHITE).run(eval_rooks), (ScorePair{-20, 0}));
  EXPECT_EQ(Probe(START_FEN, BLACK).run(eval_rooks), (ScorePair{-20, 0}));
}

// Each case is scored by the term it is about, and by the other two as
// nothing: no term counts what another one does.
TEST(Pieces, RooksTrappedPiecesAndThreats) {
  using Term = void (*)(EvalContext&);
  const struct {
    const char* name;
    Term term;
    const char* fen;
    // For trapped pieces, the endgame half is charged in the rows where the enemy king guards the
    // way out: f7 covered by the king on e8 costs (-80, -100), covered by the rook on f2 only
    // (-80, 0).
    ScorePair white;
  } cases[] = {
      {"rook on an open file", eval_rooks, "k7/8/8/8/8/8/8/3R3K w - - 0 1", {12, 6}},
      {"rook on a half-open file", eval_rooks, "k7/8/3p4/8/8/8/8/3R3K w - - 0 1", {8, 4}},
      {"rook shut in by the king, own pawn in front", eval_rooks, "k7/8/8/8/8/8/7P/5K1R w - - 0 1", {-40, 0}},
      {"rook shut in, own pawn beyond the own half", eval_rooks, "k7/8/8/7P/8/8/8/5K1R w - - 0 1", {-20, 0}},
      {"knight with no safe square", eval_trapped_pieces, "4k2N/7p/8/8/8/8/8/K7 w - - 0 1", {-80, -100}},
      {"knight whose square only a rook attacks", eval_trapped_pieces, "k6N/7p/8/8/8/8/5r2/K7 w - - 0 1", {-80, 0}},
      {"knight with a free square", eval_trapped_pieces, "k6N/7p/8/8/8/8/8/K7 w - - 0 1", {0, 0}},
      {"bishop behind a defended pawn, king guarding b8", eval_trapped_pieces, "2k5/B1p5/1p6/8/8/8/8/4K3 w - - 0 1",
       {-80, -100}},
      {"bishop behind a defended pawn", eval_trapped_pieces, "4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", {-80, 0}},
      {"bishop behind an undefended pawn", eval_trapped_pieces, "4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", {0, 0}},
      {"king in check is threatened", eval_threats, "4r2k/8/8/8/8/8/8/4K3 w - - 0 1", {-629, -633}},
      {"king in check guarded by its pawn is not", eval_threats, "4r2k/8/8/8/8/4K3/3P4/8 w - - 0 1", {0, 0}},
      {"undefended pawn under attack", eval_threats, "k7/8/8/8/8/8/r3P3/7K w - - 0 1", {-6, -11}},
      {"defended knight attacked by a pawn", eval_threats, "k7/8/8/4p3/3N4/2P5/8/7K w - - 0 1", {-14, -18}},
  };
  for (const auto& c : cases) {
    // A new row must therefore use a position where the other two terms are silent, or it fails
    // even if its own score is right.
    for (Term term : {eval_rooks, eval_trapped_pieces, eval_threats})
      EXPECT_EQ(Probe(c.fen).run(term), term == c.term ? c.white : ScorePair{}) << c.name;
  }
}

}  // namespace
