// Pawn structure, king shelter and storm, passed pawns and the pawn cache.
#include <gtest/gtest.h>

#include "movegen/movegen.h"
#include "probe.h"

namespace {

// The cached pawn terms of one colour beyond its king shelter: the structure
// and the passed pawns it finds.
ScorePair structure_only(const std::string& fen, Color side) {
  Probe probe(fen, side);
  return probe.run([](EvalContext& ctx) { ctx.acc[ctx.us] += pawn_structure(ctx).value; });
}

// The passed-pawn score that is computed on every call, outside the cache.
ScorePair uncached_pass(const std::string& fen) {
  Probe probe(fen);
  Bitboard passed = 0;
  for (Color c : {WHITE, BLACK}) {
    set_side(probe.ctx, c);
    passed |= pawn_structure(probe.ctx).pawns;
  }
  probe.ctx.acc[WHITE] = probe.ctx.acc[BLACK] = {};
  passed_pawn_paths(probe.ctx, passed);
  return probe.ctx.acc[WHITE] - probe.ctx.acc[BLACK];
}

struct StructureCase {
  const char* name;
  const char* fen;
  ScorePair white;
};

TEST(PawnStructure, ScoresEachKindOfPawn) {
  const StructureCase cases[] = {
      // d4 cannot advance safely past e6 and no pawn can come up beside it.
      {"isolated pawn with an attacked stop square is backward", "4k3/8/4p3/8/3P4/8/8/4K3 w - - 0 1", {-16, -10}},
      {"isolated pawn on a closed file", "4k3/8/3p4/8/3P4/8/8/4K3 w - - 0 1", {-10, -20}},
      {"isolated pawn on an open file", "4k3/2p5/8/8/3P4/8/8/4K3 w - - 0 1", {-20, -20}},
      // e5 is connected to d4 behind it (+5); both are passed: e5 (36, 18)
      // plus 5 * 3 for the d4 pawn guarding it, d4 (12, 18).
      {"connected passed pawns", "7k/8/8/4P3/3P4/8/8/K7 w - - 0 1", {53, 51}},
      // d3 is backward on an open file (-16, -10); e4 is connected and a
      // candidate past f6: half of (12, 24).
      {"candidate passed pawn beside a backward pawn", "7k/8/5p2/2p5/4P3/3P4/8/K7 w - - 0 1", {-5, 2}},
  };
  for (const StructureCase& c : cases) EXPECT_EQ(structure_only(c.fen, WHITE), c.white) << c.name;
}

TEST(PawnStructure, TermsAreTheSameForBlack) {
  EXPECT_EQ(structure_only("4k3/8/8/3p4/8/4P3/8/4K3 b - - 0 1", BLACK), (ScorePair{-16, -10}));
  EXPECT_EQ(structure_only("k7/8/8/3p4/4p3/8/8/7K b - - 0 1", BLACK), (ScorePair{53, 51}));
}

TEST(PassedPawnValue, AdvancedPawnFarFromItsKing) {
  Probe probe("4k3/8/4P3/8/8/8/8/4K3 w - - 0 1");
  ScorePair value;
  passed_pawn_value(probe.ctx, E6, value);
  // Rank bonus (72, 51), then 2*12*1 - 12*6 - 12*7/2 for the king distances.
  EXPECT_EQ(value, (ScorePair{72, -39}));
}

TEST(KingShelter, EmptyFilesBesideAKingOnTheEdge) {
  // File a: 55 and 10 for the missing enemy pawn; file b: 55/2 and 10.
  EXPECT_EQ(Probe("7k/8/8/8/8/8/8/K7 w - - 0 1").run(king_shelter), (ScorePair{-102, 0}));
}

TEST(KingShelter, ShelterAndStormOfACastledKing) {
  // Shelter: h3 costs 15/2. Storm: f7 nothing, g5 10, h4 blocked by h3: 20/2.
  EXPECT_EQ(Probe("6k1/5p2/8/6p1/7p/7P/5PP1/6K1 w - - 0 1").run(king_shelter), (ScorePair{-27, 0}));
  EXPECT_EQ(Probe("6k1/5pp1/7p/7P/6P1/8/5P2/6K1 b - - 0 1", BLACK).run(king_shelter), (ScorePair{-27, 0}));
}

struct UncachedCase {
  const char* name;
  const char* fen;
  int white_eg;
};

TEST(PassedPawns, UncachedPassAgainstThePieces) {
  const UncachedCase cases[] = {
      // Distance of the king to e8 is 4; with Black to move 4 - 1 is not above 3.
      {"unstoppable with the pawn side to move", "k7/8/8/4P3/8/8/8/7K w - - 0 1", 545},
      {"king in the square when it is to move: free path", "k7/8/8/4P3/8/8/8/7K b - - 0 1", 6 * 6},
      {"free path, fully defended", "8/3KP3/8/8/8/8/8/k6n w - - 0 1", 20 * 7},
      {"enemy rook behind, path defended", "8/3KP3/8/8/8/8/8/k3r3 w - - 0 1", 20 * 4},
      {"enemy rook behind, path undefended", "K7/4P3/8/8/8/8/8/k3r3 w - - 0 1", 20 * 2},
      {"own rook behind defends the whole path", "k7/4P3/8/8/8/8/7K/n3R3 w - - 0 1", 20 * 7},
      {"blocked stop square", "4n3/3KP3/8/8/8/8/8/k7 w - - 0 1", 0},
      {"third rank earns nothing here", "k7/8/8/8/8/4P3/8/n6K w - - 0 1", 0},
  };
  for (const UncachedCase& c : cases) EXPECT_EQ(uncached_pass(c.fen), (ScorePair{0, c.white_eg})) << c.name;
}

TEST(PawnCache, HitGivesTheSameEvaluationAsMiss) {
  const char* fens[] = {
      "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R w KQkq - 0 6",
      "8/5k2/8/2P5/8/8/1K4P1/8 w - - 0 1",
      "7k/8/8/8/8/8/3B4/K1N5 w - - 0 1",  // bishop and knight: a term lands before the pawns
  };
  for (const char* fen : fens) {
    Probe probe(fen);
    const Board& b = *probe.board;
    test_pawns().entry(b) = {};
    const int missed = evaluate(b, test_pawns());
    EXPECT_EQ(test_pawns().entry(b).key, pawn_entry_key(b));
    EXPECT_EQ(evaluate(b, test_pawns()), missed) << fen;
  }
}

TEST(PawnCache, EntryHoldsThePassedPawnsAndIsReadOnAHit) {
  Probe probe("4k3/p7/8/1P6/8/8/6P1/4K3 w - - 0 1");
  const Board& b = *probe.board;
  PawnEntry& entry = test_pawns().entry(b);
  entry = {};
  const int fresh = evaluate(b, test_pawns());
  EXPECT_EQ(entry.passed, bit(G2));  // a7 stops b5, the g-pawn is free
  // A changed cached score shows up in the next evaluation: it is used.
  entry.score += ScorePair{64, 64};
  EXPECT_EQ(evaluate(b, test_pawns()), fresh + 64);
  entry = {};
}

// The cached terms do not depend on the side to move, so the two sides share
// an entry, and a hit filled by either side scores as a miss would.
TEST(PawnCache, BothSidesToMoveShareAnEntry) {
  const char* placement = "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R";
  Probe white(std::string(placement) + " w KQkq - 0 6");
  Probe black(std::string(placement) + " b KQkq - 0 6");
  const Board &w = *white.board, &b = *black.board;
  ASSERT_EQ(pawn_entry_key(w), pawn_entry_key(b));
  EXPECT_EQ(&test_pawns().entry(w), &test_pawns().entry(b));

  test_pawns().entry(b) = {};
  const int black_missed = evaluate(b, test_pawns());
  test_pawns().entry(w) = {};
  const int white_missed = evaluate(w, test_pawns());
  EXPECT_EQ(evaluate(b, test_pawns()), black_missed);  // a hit on the entry White filled
  test_pawns().entry(b) = {};
  evaluate(b, test_pawns());
  EXPECT_EQ(evaluate(w, test_pawns()), white_missed);  // and the other way round
}

// The key worked out before a move, for prefetching, is the one the child
// has: pawn pushes and captures, king moves, castling and captures of pawns,
// for both sides. Promotions and en passant are left out of the hint.
TEST(PawnCache, KeyAfterAMoveIsTheChildsKey) {
  const char* fens[] = {
      "4k3/1P4p1/8/3pP3/2P5/2n5/5PPP/R3K2R w KQ d6 0 1",
      "r3k2r/p4p1p/8/8/3pP3/1N6/2p5/1R2K3 b kq e3 0 1",
  };
  for (const char* fen : fens) {
    Board b;
    set_fen(b, fen);
    Move moves[MAX_MOVES];
    const Move* end = gen_moves(b, moves);
    for (const Move* m = moves; m != end; ++m) {
      if (move_kind(*m) == PROMOTION || move_kind(*m) == EN_PASSANT) continue;
      const uint64_t predicted = pawn_entry_key_after(b, *m);
      const std::string text = move_to_text(b, *m);
      play(b, *m);
      EXPECT_EQ(predicted, pawn_entry_key(b)) << fen << " " << text;
      undo(b);
    }
  }
}

}  // namespace
