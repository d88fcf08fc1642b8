// Scaling of drawish material, the KPK bitbase, the wrong rook-pawn bishop
// and the corner drive against bishop and knight.
#include <gtest/gtest.h>

#include "probe.h"

namespace {

// The same position with the files reflected (a <-> h).
std::string mirror_files(const std::string& fen) {
  // Only the board field is reflected; side to move, castling rights and en passant square are
  // copied as they stand, so this suits FENs that have neither of the last two.
  const size_t end = fen.find(' ');
  std::string placement = fen.substr(0, end), result;
  std::istringstream rows(placement);
  for (std::string row; std::getline(rows, row, '/');) {
    // Reversing a row's characters keeps it valid because a run of empty squares is one digit:
    // "PK6" becomes "6KP". The slash added after the last row is taken off below.
    result += std::string(row.rbegin(), row.rend()) + '/';
  }
  result.pop_back();
  return result + fen.substr(end);
}

bool kpk_draw(const std::string& fen) {
  Probe probe(fen);
  return kpk_is_draw(*probe.board);
}

// won is from the view of the side with the pawn, whichever side is to move; the bitbase must
// answer the opposite, a draw.
struct KpkCase {
  const char* fen;
  bool won;
};

TEST(KpkBitbase, KnownPositionsAndTheirMirrors) {
  const KpkCase cases[] = {
      {"3k4/8/3K4/3P4/8/8/8/8 w - - 0 1", true},
      {"3k4/8/3K4/3P4/8/8/8/8 b - - 0 1", true},
      {"8/3k4/8/3K4/3P4/8/8/8 b - - 0 1", true},
      {"8/3k4/8/3K4/3P4/8/8/8 w - - 0 1", false},  // Black has the opposition
      {"k7/8/PK6/8/8/8/8/8 w - - 0 1", false},
      {"k7/8/PK6/8/8/8/8/8 b - - 0 1", false},
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", true},
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", true},
      {"k7/P1K5/8/8/8/8/8/8 w - - 0 1", false},  // every move stalemates or frees the king
      {"8/8/8/8/8/k7/6P1/6K1 w - - 0 1", true},  // the lone king is outside the square
      {"8/8/8/8/7k/8/1P6/7K w - - 0 1", true},   // outside it only thanks to the double step
      {"8/2Pk4/8/8/8/8/8/K7 w - - 0 1", false},  // the new queen is taken
  };
  for (const KpkCase& c : cases) {
    // Swapping the colours, the files or both must not change the verdict, so each row covers four
    // positions.
    for (const std::string& fen : {std::string(c.fen), mirror_fen(c.fen), mirror_files(c.fen),
                                   mirror_files(mirror_fen(c.fen))}) {
      EXPECT_EQ(kpk_draw(fen), !c.won) << fen;
      Probe probe(fen);
      // A drawn position has to evaluate to exactly 0, not merely to something small.
      if (!c.won) {
        EXPECT_EQ(evaluate(*probe.board, test_pawns()), 0) << fen;
      }
    }
  }
}

TEST(KpkBitbase, RookPawnWithTheDefenderInTheCornerIsDrawn) {
  for (Square king = A1; king <= H8; ++king) {
    // Leaves out the squares on or next to the lone king on a8 (a8, a7, b7, b8), where the kings
    // would touch, and the pawn's own a6. The other 59 squares are tried with either side to move.
    if (distance[king][A8] <= 1 || king == A6) continue;
    for (const char* side : {" w", " b"}) {
      const std::string fen = placement_fen({{'k', A8}, {'P', A6}, {'K', king}}) + side;
      EXPECT_TRUE(kpk_draw(fen)) << fen;
    }
  }
}

// scale counts sixteenths: 16 leaves the score whole and 8 halves it. The factor is left in the
// context, while the cause is what compute_scale returns.
struct ScaleCase {
  const char* name;
  const char* fen;
  int scale;
  ScaleCause cause;
};

TEST(Scale, DrawishMaterialOfTheSideAhead) {
  using enum ScaleCause;
  // NONE and PAWNLESS_MATE both keep 16, so only the cause tells them apart. Several rows have
  // Black ahead, and the last shows that a lack of pawns on the side behind does not lower the
  // scale.
  const ScaleCase cases[] = {
      {"opposite bishops and pawns", "2b1k3/p7/8/8/8/8/PP6/2B1K3 w - - 0 1", 8, OPPOSITE_BISHOPS},
      {"opposite bishops with a rook for the side ahead", "2b1k3/p7/8/8/8/8/PP6/R1B1K3 w - - 0 1", 12,
       OPPOSITE_BISHOPS_AND_PIECES},
      {"bishops of the same colour", "3bk3/p7/8/8/8/8/PP6/2B1K3 w - - 0 1", 16, NONE},
      {"king and knight against king", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 8, PAWNLESS},
      {"pawnless rook and knight against pawns", "rn2k3/8/8/8/8/8/PPP5/4K3 w - - 0 1", 8, PAWNLESS},
      {"king and rook against king", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 16, PAWNLESS_MATE},
      {"king and queen against king", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 16, PAWNLESS_MATE},
      {"king and two bishops against king", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 16, PAWNLESS_MATE},
      {"two bishops on one colour against king", "1B6/8/6k1/8/8/8/K4B2/8 w - - 0 1", 8, PAWNLESS},
      {"king, bishop and knight against king", "2b1k1n1/8/8/8/8/8/8/4K3 w - - 0 1", 16, PAWNLESS_MATE},
      {"the side ahead has pawns", "r3k3/8/8/8/8/8/PPPPPP2/4K3 w - - 0 1", 16, NONE},
  };
  for (const ScaleCase& c : cases) {
    for (const std::string& fen : {std::string(c.fen), mirror_fen(c.fen)}) {
      Probe probe(fen);
      EXPECT_EQ(compute_scale(probe.ctx), c.cause) << c.name << ": " << fen;
      EXPECT_EQ(probe.ctx.scale, c.scale) << c.name << ": " << fen;
    }
  }
}

struct KbpkCase {
  const char* name;
  const char* fen;
  bool draw;
};

TEST(WrongBishop, RookPawnWhoseCornerTheBishopCannotCover) {
  // The a-pawn promotes on a8, a light square, so the bishop on d4 is the wrong one and that on f5
  // the right one. Reflecting the files keeps this true: h8 is dark and the bishop lands on light
  // e4.
  const KbpkCase cases[] = {
      {"dark bishop, king in the corner", "k7/8/8/P7/3B4/2K5/8/8 w - - 0 1", true},
      {"dark bishop, king next to the corner", "8/1k6/8/P7/3B4/8/8/6K1 b - - 0 1", true},
      {"light bishop", "k7/8/8/P4B2/8/2K5/8/8 w - - 0 1", false},
      {"b-pawn", "k7/8/8/1P6/3B4/2K5/8/8 w - - 0 1", false},
      {"the pawn's king reaches the corner first", "8/3k4/1K6/P7/3B4/8/8/8 w - - 0 1", false},
      {"the lone king is too far", "8/8/P7/5k2/3B4/8/8/7K w - - 0 1", false},
  };
  for (const KbpkCase& c : cases) {
    for (const std::string& fen : {std::string(c.fen), mirror_fen(c.fen), mirror_files(c.fen)}) {
      Probe probe(fen);
      EXPECT_EQ(kbpk_is_draw(*probe.board), c.draw) << c.name << ": " << fen;
      if (c.draw) {
        EXPECT_EQ(evaluate(*probe.board, test_pawns()), 0) << c.name << ": " << fen;
      } else {
        // Guards against the draw rule reaching too far and wiping out the score of a position it
        // should leave alone.
        EXPECT_NE(evaluate(*probe.board, test_pawns()), 0) << c.name << ": " << fen;
      }
    }
  }
}

TEST(Kbnk, DrivesTheLoneKingToTheBishopsCorner) {
  struct Case {
    const char* fen;
    int weak_eg;
  };
  // The expected scores fit 32 for each file or rank step to the nearest corner of the bishop's
  // colour, less 128. From e6 to h8 that is 3 + 2 = 5 steps, 5 * 32 - 128 = 32; from a1 to a8 it
  // is 7 steps, giving 96.
  const Case cases[] = {
      {"k7/8/2K5/8/3N4/3B4/8/8 b - - 0 1", -128},  // light bishop, light corner a8
      {"8/8/8/8/3N4/3B4/2K5/k7 b - - 0 1", 96},    // light bishop, dark corner a1
      {"8/8/8/4B3/3N4/8/2K5/k7 b - - 0 1", -128},  // dark bishop, dark corner a1
      {"8/8/4k3/8/8/2B5/8/K1N5 b - - 0 1", 32},    // centre: 5 away on the dark table
  };
  for (const Case& c : cases) {
    for (const std::string& fen : {std::string(c.fen), mirror_fen(c.fen)}) {
      Probe probe(fen);
      // The lone king is the side with a single man. It is looked up because the mirrored position
      // gives it the other colour.
      const Color weak = popcount(probe.board->by_color[WHITE]) == 1 ? WHITE : BLACK;
      probe.run(eval_kbnk);
      EXPECT_EQ(probe.ctx.acc[weak], (ScorePair{0, c.weak_eg})) << fen;
      // The whole drive is booked on the lone king's side, in the endgame half; the side with
      // bishop and knight must get nothing.
      EXPECT_EQ(probe.ctx.acc[weak ^ 1], ScorePair{}) << fen;
    }
  }
}

}  // namespace
