// The evaluation driver: material, the phase blend, and the "eval" command.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "probe.h"

namespace {

TEST(Evaluate, StartPositionIsExactlyEven) {
  Probe probe(START_FEN);
  EXPECT_EQ(probe.board->st->piece_psq[WHITE], 3295);
  EXPECT_EQ(probe.board->st->piece_psq[BLACK], 3295);
  EXPECT_EQ(evaluate(*probe.board, test_pawns()), 0);
}

TEST(Material, BishopPairAndRookPair) {
  struct Case {
    const char* fen;
    ScorePair pairs;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", {40, 60}},
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", {-12, -12}},
      {"4k3/8/8/8/8/8/8/R1B1KB1R w - - 0 1", {28, 48}},
      {"4k3/8/8/8/8/8/8/2B1KN2 w - - 0 1", {0, 0}},
  };
  for (const Case& c : cases) {
    Probe probe(c.fen);
    EXPECT_EQ(probe.run(eval_piece_pairs), c.pairs) << c.fen;
  }
}

TEST(Interpolate, PhaseOfTheStartPosition) {
  Probe probe(START_FEN);
  probe.ctx.acc[WHITE] = {1024, 0};
  EXPECT_EQ(interpolate(probe.ctx), 989);
}

TEST(Interpolate, KingsAndPawnsUseTheEndgameHalfAlone) {
  Probe probe("4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1");
  probe.ctx.acc[WHITE] = {100, 40};
  EXPECT_EQ(interpolate(probe.ctx), 40);
  probe.ctx.scale = 8;
  EXPECT_EQ(interpolate(probe.ctx), 20);

  Probe black_to_move("4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 1");
  black_to_move.ctx.acc[WHITE] = {100, 40};
  EXPECT_EQ(interpolate(black_to_move.ctx), -40);
}

TEST(Interpolate, PromotedMaterialGivesANegativeEndgameWeight) {
  // An extra queen on d4: phase (4295 + 3295) * 1024 / 6820 = 1139.
  Probe probe("rnbqkbnr/pppppppp/8/8/3Q4/8/1PPPPPPP/RNBQKBNR w KQkq - 0 1");
  probe.ctx.acc[WHITE] = {100, 50};
  EXPECT_EQ(interpolate(probe.ctx), 105);
}

TEST(EvalCache, HitReturnsTheStoredEvaluation) {
  const auto evals = std::make_unique<EvalCache>();
  Probe probe("r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R w KQkq - 0 6");
  const Board& b = *probe.board;
  const int plain = evaluate(b, test_pawns());
  EXPECT_EQ(evaluate(b, test_pawns(), *evals), plain);
  EvalEntry& entry = evals->entry(eval_entry_key(b));
  EXPECT_EQ(entry.key, eval_entry_key(b));
  entry.value += 7;  // a hit is read, not recomputed
  EXPECT_EQ(evaluate(b, test_pawns(), *evals), plain + 7);
}

// The rook shut in by its king weighs less while the king may still castle:
// the two positions must not share a cached value.
TEST(EvalCache, CastlingRightsAreOfTheKey) {
  const auto evals = std::make_unique<EvalCache>();
  Probe with_rights("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  Probe without("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
  const int plain_with = evaluate(*with_rights.board, test_pawns());
  const int plain_without = evaluate(*without.board, test_pawns());
  ASSERT_NE(plain_with, plain_without);
  EXPECT_EQ(evaluate(*with_rights.board, test_pawns(), *evals), plain_with);
  EXPECT_EQ(evaluate(*without.board, test_pawns(), *evals), plain_without);
}

std::string run_engine(const std::string& input) {
  const std::string command = "printf '" + input + "' | '" KELVARIN_BINARY "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string output;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

TEST(EvalCommand, PrintsTheDiagramTheFenAndTheScore) {
  // The side to move's bonus of 4 is part of the printed score.
  EXPECT_EQ(run_engine("position startpos\\neval\\nquit\\n"),
            " r n b q k b n r\n"
            " p p p p p p p p\n"
            " . . . . . . . .\n"
            " . . . . . . . .\n"
            " . . . . . . . .\n"
            " . . . . . . . .\n"
            " P P P P P P P P\n"
            " R N B Q K B N R\n"
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
            "eval = 4\n");
}

TEST(EvalCommand, SubtractsTheHangingPenalty) {
  // Loose knight and queen cost 165 of White's score.
  const std::string fen = "r3r2k/8/8/Q7/4N3/8/8/7K w - - 0 1";
  Probe probe(fen);
  const int expected = evaluate(*probe.board, test_pawns()) - 165 + 4;
  const std::string output = run_engine("position fen " + fen + "\\neval\\n");
  EXPECT_NE(output.find("\neval = " + std::to_string(expected) + "\n"), std::string::npos) << output;
}

}  // namespace
