// The evaluation driver: material, the phase blend, the record of each term,
// and the "eval" command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "front/engine_command.h"
#include "movegen/movegen.h"
#include "probe.h"

namespace {

TEST(Evaluate, StartPositionIsExactlyEven) {
  Probe probe(START_FEN);
  // These totals feed the phase: (3295 + 3295) * 1024 / 6820 = 989, the weight of the opening half
  // at the start.
  EXPECT_EQ(probe.board->st->piece_psq[WHITE], 3295);
  EXPECT_EQ(probe.board->st->piece_psq[BLACK], 3295);
  // The result is 0 even though White is to move: the tempo bonus is not part of evaluate() and
  // appears only in the eval command's score.
  EXPECT_EQ(evaluate(*probe.board, test_pawns()), 0);
}

TEST(Material, BishopPairAndRookPair) {
  struct Case {
    const char* fen;
    ScorePair pairs;
  };
  // The pairs add up: with both, 40 - 12 = 28 in the opening and 60 - 12 = 48 in the endgame.
  // Bishop and knight make no pair.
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
  // With 1024 in the opening half and nothing in the endgame half, the blend 1024 * phase / 1024
  // returns the phase itself.
  probe.ctx.acc[WHITE] = {1024, 0};
  EXPECT_EQ(interpolate(probe.ctx), 989);
}

TEST(Interpolate, KingsAndPawnsUseTheEndgameHalfAlone) {
  // With no pieces besides the kings the phase is 0, so the opening value of 100 has no influence
  // on the result.
  Probe probe("4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1");
  probe.ctx.acc[WHITE] = {100, 40};
  EXPECT_EQ(interpolate(probe.ctx), 40);
  // The scale is in sixteenths and applies after the blend: 40 * 8 / 16 = 20.
  probe.ctx.scale = 8;
  EXPECT_EQ(interpolate(probe.ctx), 20);

  // The same score in White's account comes back negated when Black is to move, since the result
  // is from the side to move's view.
  Probe black_to_move("4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 1");
  black_to_move.ctx.acc[WHITE] = {100, 40};
  EXPECT_EQ(interpolate(black_to_move.ctx), -40);
}

TEST(Interpolate, PromotedMaterialGivesANegativeEndgameWeight) {
  // An extra queen on d4: phase (4295 + 3295) * 1024 / 6820 = 1139.
  Probe probe("rnbqkbnr/pppppppp/8/8/3Q4/8/1PPPPPPP/RNBQKBNR w KQkq - 0 1");
  // The endgame weight is 1024 - 1139 = -115, so the blend is (100 * 1139 - 50 * 115) / 1024 = 105
  // after the fraction is dropped. The phase must not be capped at 1024, or this would give 100.
  probe.ctx.acc[WHITE] = {100, 50};
  EXPECT_EQ(interpolate(probe.ctx), 105);
}

TEST(EvalCache, HitReturnsTheStoredEvaluation) {
  const auto evals = std::make_unique<EvalCache>();
  Probe probe("r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R w KQkq - 0 6");
  const Board& b = *probe.board;
  const int plain = evaluate(b, test_pawns());
  // The first call through the cache misses and fills the entry; it must agree with the evaluation
  // made without a cache.
  EXPECT_EQ(evaluate(b, test_pawns(), *evals), plain);
  // A reference into the table, so the change to value below is what the next lookup finds. The
  // key is checked first to show that the entry really belongs to this position.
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
  // If the two plain values were equal, a shared cache entry would go unnoticed and the checks
  // below would prove nothing.
  ASSERT_NE(plain_with, plain_without);
  EXPECT_EQ(evaluate(*with_rights.board, test_pawns(), *evals), plain_with);
  // The order matters: the entry for the position with rights is already stored, so a key that
  // ignored the rights would return plain_with here.
  EXPECT_EQ(evaluate(*without.board, test_pawns(), *evals), plain_without);
}

// Calls visit on the position and on every one below it, down to `depth` plies.
template <class Visit>
void walk_tree(Board& b, int depth, const Visit& visit) {
  // The position is visited before its moves are played, and one reached by several move orders is
  // visited once for each.
  visit(b);
  if (depth == 0) return;
  Move moves[MAX_MOVES];
  const Move* const end = gen_moves(b, moves);
  for (const Move* m = moves; m != end; ++m) {
    play(b, *m);
    walk_tree(b, depth - 1, visit);
    // The remaining moves of the list were generated for this position, so the board has to be
    // back in it before the next one is played. The visitor gets the same board and must not
    // change it.
    undo(b);
  }
}

// Every position of a few trees: the middlegame, a rook ending, and each
// special ending and drawish scale with the positions it leads to.
TEST(Breakdown, ValueAndRowsAgreeWithEvaluateOnWholeTrees) {
  const struct {
    const char* fen;
    int depth;
  } trees[] = {
      {START_FEN, 3},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
      {"2b1k3/pp3p2/8/8/8/8/PP3P2/R1B1K3 w - - 0 1", 3},  // opposite bishops
      {"8/8/4k3/8/2P5/8/3K4/8 w - - 0 1", 6},            // king and pawn
      {"k7/8/8/P7/3B4/2K5/8/8 w - - 0 1", 4},            // rook pawn and bishop
      {"8/8/4k3/8/8/2B5/8/K1N5 b - - 0 1", 4},           // bishop and knight
  };
  // One board serves all the trees: every play in the walk is undone, and set_fen sets up the next
  // root.
  auto b = std::make_unique<Board>();
  int positions = 0, drawn = 0;
  for (const auto& tree : trees) {
    set_fen(*b, tree.fen);
    walk_tree(*b, tree.depth, [&](const Board& p) {
      const EvalBreakdown terms = explain_evaluation(p);
      // explain_evaluation has to reach the same number as evaluate, including where a special
      // ending cuts the work short.
      EXPECT_EQ(terms.value, evaluate(p, test_pawns())) << get_fen(p);
      ++positions;
      if (terms.drawn) {
        ++drawn;
        EXPECT_EQ(terms.value, 0) << get_fen(p);
        // A position ruled drawn is settled before the terms, so no row may be marked as computed.
        // The return below ends this visit only; the walk goes on to the moves.
        EXPECT_TRUE(std::none_of(std::begin(terms.computed), std::end(terms.computed), [](bool b) { return b; }))
            << get_fen(p);
        return;
      }
      // The rows' totals, blended and scaled, give the value.
      EvalContext ctx{};
      // Only the board, the scale and the two totals are filled in; with these interpolate must
      // arrive at the reported value, which shows that no score is missing from the rows.
      ctx.board = &p;
      ctx.scale = terms.scale;
      ctx.acc[WHITE] = terms.total(WHITE);
      ctx.acc[BLACK] = terms.total(BLACK);
      EXPECT_EQ(interpolate(ctx), terms.value) << get_fen(p);
      // scaled is kept from White's side and value from the side to move's, hence the change of
      // sign for Black.
      EXPECT_EQ(p.turn == WHITE ? terms.scaled : -terms.scaled, terms.value) << get_fen(p);
    });
  }
  // Lower bounds that fail if the walk stops early or the drawn branch is hardly ever reached, in
  // which case the checks above would pass without testing much.
  EXPECT_GT(positions, 300000);
  EXPECT_GT(drawn, 100000);
}

// Each row holds what its term function gives the colour on its own, so no
// row is credited with a neighbour's score.
TEST(Breakdown, EachRowIsWhatItsTermGives) {
  using Term = void (*)(EvalContext&);
  // Terms that can be run for one colour alone. pawn_structure feeds two rows: it adds the
  // structure score to the account and returns the passed pawns' score, so the second lambda
  // overwrites the account with the returned value to keep that part only.
  const std::pair<EvalTerm, Term> by_colour[] = {
      {EvalTerm::MATERIAL, eval_material},
      {EvalTerm::PIECE_PAIRS, eval_piece_pairs},
      {EvalTerm::PAWN_STRUCTURE, [](EvalContext& ctx) { pawn_structure(ctx); }},
      {EvalTerm::KING_SHELTER, king_shelter},
      {EvalTerm::PASSED_PAWNS, [](EvalContext& ctx) { ctx.acc[ctx.us] = pawn_structure(ctx).value; }},
      {EvalTerm::MOBILITY, eval_mobility},
      {EvalTerm::KING_SAFETY, eval_king_safety},
      {EvalTerm::ROOKS, eval_rooks},
      {EvalTerm::TRAPPED_PIECES, eval_trapped_pieces},
      {EvalTerm::THREATS, eval_threats},
  };
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "2r3kN/1P3pp1/7p/8/2n5/8/5PPP/1R4K1 b - - 0 1",  // passed pawn, trapped knight, rooks on open files
      "r1bq1rk1/pp3ppp/2n5/2bpP3/8/2N2N2/PP3PPP/R1BQKB1R w KQ - 0 1",
  };
  // Collected over all positions and both colours. A term that scored 0 everywhere would match its
  // row trivially, so the end of the test demands at least one score from each.
  bool nonzero[EVAL_TERMS] = {};
  for (const char* fen : fens) {
    const auto board = std::make_unique<Board>();
    set_fen(*board, fen);
    const EvalBreakdown terms = explain_evaluation(*board);
    for (Color c : {WHITE, BLACK}) {
      for (const auto& [term, run] : by_colour) {
        const ScorePair row = terms.terms[int(term)][c];
        // A new Probe for each term keeps the scores of the terms before it out of the comparison.
        EXPECT_EQ(row, Probe(fen, c).run(run)) << fen << ": term " << int(term) << " of colour " << int(c);
        nonzero[int(term)] |= row != ScorePair{};
      }
    }
    // The passed pawns' paths are scored for both colours at once.
    Probe probe(fen);
    Bitboard passed = 0;
    for (Color c : {WHITE, BLACK}) {
      // pawn_structure works for the side set in the context, so the side is switched before each
      // call. The passed pawns of both colours are joined into one set.
      set_side(probe.ctx, c);
      passed |= pawn_structure(probe.ctx).pawns;
    }
    // Finding the passed pawns has also added the structure scores to the accounts. They are
    // cleared so that only the paths are compared below.
    probe.ctx.acc[WHITE] = probe.ctx.acc[BLACK] = {};
    passed_pawn_paths(probe.ctx, passed);
    for (Color c : {WHITE, BLACK}) {
      const ScorePair row = terms.terms[int(EvalTerm::PASSED_PAWN_PATHS)][c];
      EXPECT_EQ(row, probe.ctx.acc[c]) << fen << ": colour " << int(c);
      nonzero[int(EvalTerm::PASSED_PAWN_PATHS)] |= row != ScorePair{};
    }
  }
  for (const auto& [term, run] : by_colour) EXPECT_TRUE(nonzero[int(term)]) << "term " << int(term) << " never scored";
  EXPECT_TRUE(nonzero[int(EvalTerm::PASSED_PAWN_PATHS)]);
}

TEST(Breakdown, SpecialEndingsAndTheScale) {
  using enum ScaleCause;
  // KPK and KBPK each appear once drawn and once not, since the ending is reported either way and
  // only drawn differs. KBNK also keeps its scale cause, as it goes through the ordinary terms as
  // well.
  const struct {
    const char* name;
    const char* fen;
    SpecialEnding ending;
    bool drawn;
    ScaleCause cause;
    int scale;
  } cases[] = {
      {"start position", START_FEN, SpecialEnding::NONE, false, NONE, 16},
      {"KPK drawn by the bitbase", "8/3k4/8/3K4/3P4/8/8/8 w - - 0 1", SpecialEnding::KPK, true, NONE, 16},
      {"KPK won by the bitbase", "3k4/8/3K4/3P4/8/8/8/8 w - - 0 1", SpecialEnding::KPK, false, NONE, 16},
      {"KBPK with the wrong bishop", "k7/8/8/P7/3B4/2K5/8/8 w - - 0 1", SpecialEnding::KBPK, true, NONE, 16},
      {"KBPK with the right bishop", "k7/8/8/P4B2/8/2K5/8/8 w - - 0 1", SpecialEnding::KBPK, false, NONE, 16},
      {"KBNK", "8/8/4k3/8/8/2B5/8/K1N5 b - - 0 1", SpecialEnding::KBNK, false, PAWNLESS_MATE, 16},
      {"opposite bishops", "2b1k3/p7/8/8/8/8/PP6/2B1K3 w - - 0 1", SpecialEnding::NONE, false, OPPOSITE_BISHOPS, 8},
      {"opposite bishops and a rook", "2b1k3/p7/8/8/8/8/PP6/R1B1K3 b - - 0 1", SpecialEnding::NONE, false,
       OPPOSITE_BISHOPS_AND_PIECES, 12},
      {"knight without pawns", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", SpecialEnding::NONE, false, PAWNLESS, 8},
  };
  for (const auto& c : cases) {
    Probe probe(c.fen);
    const EvalBreakdown terms = explain_evaluation(*probe.board);
    EXPECT_EQ(terms.ending, c.ending) << c.name;
    EXPECT_EQ(terms.drawn, c.drawn) << c.name;
    EXPECT_EQ(terms.scale_cause, c.cause) << c.name;
    // Mobility stands for the ordinary terms: they run in every case except a draw by rule of the
    // special ending.
    EXPECT_EQ(terms.computed[int(EvalTerm::MOBILITY)], !c.drawn) << c.name;
    if (!c.drawn) {
      EXPECT_EQ(terms.scale, c.scale) << c.name;
    }
    // The corner drive is a row of its own, in that ending only.
    EXPECT_EQ(terms.computed[int(EvalTerm::KBNK_CORNER)], c.ending == SpecialEnding::KBNK) << c.name;
    if (c.ending == SpecialEnding::KBNK) {
      // The probe's accounts are still empty here, because explain_evaluation was given its board
      // only; after this run they hold the corner drive alone.
      probe.run(eval_kbnk);
      for (Color col : {WHITE, BLACK}) EXPECT_EQ(terms.terms[int(EvalTerm::KBNK_CORNER)][col], probe.ctx.acc[col]);
    }
  }
}

// The input becomes the format of the shell's printf inside single quotes, so callers write line
// ends as a backslash and n, and it must contain no single quote or percent sign. A pipe that
// cannot be opened gives an empty string, which fails the caller's comparison.
std::string run_engine(const std::string& input) {
  const std::string command = "printf '" + input + "' | " + engine_shell_command();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string output;
  // Reading goes on until the engine closes its output, so the input must make it exit, by quit or
  // simply by ending.
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

// The whole text is compared, column widths included. The total row is the sum of those above:
// 3927 + 28 + 40 - 72 - 20 = 3903 in the opening and 4120 + 48 - 96 = 4072 in the endgame. A
// change to any weight that matters in the start position therefore changes this text.
TEST(EvalCommand, PrintsTheDiagramTheFenTheTermsAndTheScore) {
  SKIP_WITHOUT_A_POSIX_SHELL();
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
            "                                       White           Black   White - Black\n"
            "term                         opening endgame opening endgame opening endgame\n"
            "material and piece-squares      3927    4120    3927    4120       0       0\n"
            "bishop and rook pairs             28      48      28      48       0       0\n"
            "pawn structure                    40       0      40       0       0       0\n"
            "king shelter and pawn storm        0       0       0       0       0       0\n"
            "passed pawns                       0       0       0       0       0       0\n"
            "passed pawns' paths                0       0       0       0       0       0\n"
            "mobility                         -72     -96     -72     -96       0       0\n"
            "king safety                        0       0       0       0       0       0\n"
            "rooks                            -20       0     -20       0       0       0\n"
            "trapped pieces                     0       0       0       0       0       0\n"
            "threats                            0       0       0       0       0       0\n"
            "total                           3903    4072    3903    4072       0       0\n"
            "phase           989/1024 to the opening, 35/1024 to the endgame\n"
            "blend           (0 * 989 + 0 * 35) / 1024 = 0\n"
            "scale           16/16, nothing drawish: 0 * 16 / 16 = 0\n"
            "side to move    White: 0\n"
            "hanging pieces  none: 0\n"
            "tempo           +4\n"
            "eval = 4\n");
}

TEST(EvalCommand, SubtractsTheHangingPenalty) {
  SKIP_WITHOUT_A_POSIX_SHELL();
  // Loose knight and queen cost 165 of White's score.
  const std::string fen = "r3r2k/8/8/Q7/4N3/8/8/7K w - - 0 1";
  Probe probe(fen);
  // evaluate() knows neither the hanging penalty nor the tempo, so both are applied here. White is
  // to move, so the penalty on White's pieces is subtracted and the 4 added with no change of
  // sign.
  const int expected = evaluate(*probe.board, test_pawns()) - 165 + 4;
  const std::string output = run_engine("position fen " + fen + "\\neval\\n");
  // The line breaks on both sides pin the match to a complete line, so a longer number that begins
  // with the same digits does not pass.
  EXPECT_NE(output.find("\neval = " + std::to_string(expected) + "\n"), std::string::npos) << output;
}

}  // namespace
