// Perft's counts as the "perft N" command and the "perft" batch mode print them.
#include "front/perft_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board_checks.h"

namespace {

using board_checks::board_from;

const char* const ROOK_AND_KING = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";

TEST(PerftText, RootMovesWithTheirCountsOrAtDepthOneAlone) {
  const Move castle = make_move(E1, G1, CASTLING);
  const struct {
    bool chess960;
    int depth;
    std::vector<RootMoveLeaves> root_moves;
    std::string text;
  } cases[] = {
      {false, 2, {{castle, 15}, {make_move(H1, H8), 20}}, "e1g1\t15\nh1h8\t20\n"},
      {false, 1, {{castle, 1}, {make_move(H1, H8), 1}}, "e1g1\nh1h8\n"},
      {false, 0, {}, ""},
      // Named on the board given: in Chess960 the king takes its rook.
      {true, 3, {{castle, 400}}, "e1h1\t400\n"},
  };
  for (const auto& c : cases) {
    auto b = board_from(ROOK_AND_KING, c.chess960);
    std::ostringstream out;
    print_root_moves(out, *b, {c.depth, 0, c.root_moves});
    EXPECT_EQ(out.str(), c.text);
  }
}

TEST(PerftText, EachPositionThenTheVerdictAndTheSpeed) {
  const PerftCount start_two_moves{2, 40, {{make_move(B1, A3), 20}, {make_move(G1, F3), 20}}};
  const PerftCount castle_alone{1, 1, {{make_move(E1, G1, CASTLING), 1}}};
  struct Case {
    PerftChecksResult result;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{{{{START_FEN, 2, 40}, start_two_moves}}, 40, 20},
       std::string(START_FEN) + "\nb1a3\t20\ng1f3\t20\ntotal 40, expected 40: ok\n"
                                "perft: all 1 positions correct\nspeed: 2000000 leaf/sec\n"},
      // A wrong count says so and fails the verdict; the positions after it are still shown.
      {{{{{START_FEN, 2, 41}, start_two_moves}, {{ROOK_AND_KING, 1, 1}, castle_alone}}, 41, 0},
       std::string(START_FEN) + "\nb1a3\t20\ng1f3\t20\ntotal 40, expected 41: WRONG\n" + ROOK_AND_KING +
           "\ne1g1\ntotal 1, expected 1: ok\nperft: 1 of 2 positions wrong\nspeed: 41000000 leaf/sec\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    print_perft_checks(out, c.result);
    EXPECT_EQ(out.str(), c.text);
  }
}

}  // namespace
