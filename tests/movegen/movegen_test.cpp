// Legal move generation: order, legality corner cases, the partial generators.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board_checks.h"
#include "movegen/movegen.h"

namespace {

using board_checks::board_from;

// Checks the legal move generator against fixed lists and counts, then uses it as the reference
// for the partial generators. The generators write into an array supplied by the caller and return
// the end of what they wrote, so a list and that pointer together make a vector. Moves are mostly
// compared as text, and where lists are compared unsorted their order is part of the check. A
// change in generation order therefore fails tests here even when the set of moves is right.
std::vector<Move> legal_moves(const Board& b) {
  Move list[MAX_MOVES];
  return {list, gen_moves(b, list)};
}

// `b` must be the position before the moves, since the text of a move is made from the board as
// well as the move.
std::vector<std::string> texts(const Board& b, const std::vector<Move>& moves) {
  std::vector<std::string> result;
  for (Move m : moves) result.push_back(move_to_text(b, m));
  return result;
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool gives_check_after(Board& b, Move m) {
  play(b, m);
  // After play the other side is to move, so `checkers` holds the pieces that attack its king. The
  // undo lets callers go on using the same board.
  const bool check = b.st->checkers != 0;
  undo(b);
  return check;
}

TEST(MoveGen, StartPositionInGenerationOrder) {
  auto b = board_from(START_FEN);
  // Knights come before pawns, and pawn moves run by ascending target, so all single pushes to the
  // third rank precede the double pushes to the fourth.
  const std::vector<std::string> expected = {
      "b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3",
      "g2g3", "h2h3", "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4"};
  EXPECT_EQ(texts(*b, legal_moves(*b)), expected);
}

TEST(MoveGen, PieceGroupsComeInTheirOrder) {
  // Castling, knights, straight moves of rooks and queens, diagonal moves
  // of bishops and queens, king, then pawns by ascending target.
  auto b = board_from("r3k2r/8/8/3p4/1n6/8/1P2NQBP/R3K2R w KQkq - 0 1");
  const std::vector<std::string> actual = texts(*b, legal_moves(*b));
  ASSERT_GE(actual.size(), 2u);
  // King side before queen side, although c1 is the lower square.
  EXPECT_EQ(actual[0], "e1g1");
  EXPECT_EQ(actual[1], "e1c1");
  // Check the grouping generically: each move's group never falls back.
  auto group = [&](Move m) {
    const Square from = move_from(m), to = move_to(m);
    // This test comes first because the piece on the from-square is the king, which would put
    // castling in group 4.
    if (move_kind(m) == CASTLING) return 0;
    switch (b->piece_on[from]) {
      case KNIGHT: return 1;
      case ROOK: return 2;
      case BISHOP: return 3;
      // A queen's moves are split: those along a rank or file come with the rooks, the diagonal
      // ones with the bishops.
      case QUEEN: return rank_of(from) == rank_of(to) || file_of(from) == file_of(to) ? 2 : 3;
      case KING: return 4;
      default: return 5;
    }
  };
  const std::vector<Move> moves = legal_moves(*b);
  for (size_t i = 1; i < moves.size(); ++i) {
    const Move prev = moves[i - 1], m = moves[i];
    ASSERT_LE(group(prev), group(m)) << move_to_text(*b, prev) << " before " << move_to_text(*b, m);
    // The order by square holds only inside one group, and castling has its own order, checked
    // above.
    if (group(prev) != group(m) || group(m) == 0) continue;
    // Pawns are ordered by where they land, the pieces by where they start.
    if (group(m) == 5)
      ASSERT_LE(move_to(prev), move_to(m)) << move_to_text(*b, prev) << " before " << move_to_text(*b, m);
    else
      ASSERT_LE(move_from(prev), move_from(m)) << move_to_text(*b, prev) << " before " << move_to_text(*b, m);
  }
}

// Chess960 castling, king side first: the squares both pieces cross must be
// empty but for the two, those of the king unattacked, and the king's
// destination safe once its rook has left.
TEST(MoveGen, Chess960CastlingWherePathsAreFreeAndSafe) {
  // Castling is written as the king taking its own rook. `K` and `Q` mean the outermost rook on
  // that side, while a file letter such as `E` names the rook on that file. In the fifth case the
  // rook on e8 attacks e1, which the king crosses from c1 to g1, so c1h1 is out; for c1b1 the king
  // stays on c1 and only the rook moves, to d1.
  const struct {
    const char* fen;
    std::vector<std::string> castlings;
  } cases[] = {
      // The black rook on a1 sees c1 once the rook on b1 has gone, whether the king moves there or stays.
      {"4k3/8/8/8/8/8/8/rR1K3R w KQ - 0 1", {"d1h1"}},
      {"4k3/8/8/8/8/8/8/qRK4R w KQ - 0 1", {"c1h1"}},
      {"4k3/8/8/8/8/8/8/bR1K3R w KQ - 0 1", {"d1h1", "d1b1"}},
      // The rook may cross an attacked square, the king may not.
      {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", {"e1a1"}},
      {"4r1k1/8/8/8/8/8/8/1RK4R w KQ - 0 1", {"c1b1"}},
      // The inner rook on e1 is in the way of the outer one, not of its own castling.
      {"4k3/8/8/8/8/8/8/1R1KR2R w KQ - 0 1", {"d1b1"}},
      {"4k3/8/8/8/8/8/8/1R1KR2R w EQ - 0 1", {"d1e1", "d1b1"}},
      // The king may not land where the rook stands attacked.
      {"4k1r1/8/8/8/8/8/8/R4KR1 w KQ - 0 1", {"f1a1"}},
  };
  for (const auto& c : cases) {
    // The flag turns on Chess960 reading, so that kings and rooks away from their usual squares
    // keep their castling rights.
    auto b = board_from(c.fen, true);
    Move list[MAX_MOVES];
    EXPECT_EQ(texts(*b, {list, gen_castling(*b, list)}), c.castlings) << c.fen;
  }
}

TEST(MoveGen, PromotionsComeQueenKnightRookBishop) {
  auto b = board_from("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  std::vector<std::string> pawn_moves;
  for (const std::string& text : texts(*b, legal_moves(*b)))
    if (text.substr(0, 2) == "a7") pawn_moves.push_back(text);
  EXPECT_EQ(pawn_moves, (std::vector<std::string>{"a7a8q", "a7a8n", "a7a8r", "a7a8b"}));

  Move list[MAX_MOVES];
  // The mask of all ones allows every target square. The final `false` leaves out the promotions
  // to knight, rook and bishop.
  const std::vector<Move> queen_only(list, gen_pawn_moves(*b, ~Bitboard(0), list, false));
  EXPECT_EQ(texts(*b, queen_only), std::vector<std::string>{"a7a8q"});
}

TEST(MoveGen, TwoPawnsOnOneTargetTakeFromTheHSideFirst) {
  auto b = board_from("4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1");
  std::vector<std::string> captures;
  for (const std::string& text : texts(*b, legal_moves(*b)))
    if (text.substr(2) == "d5") captures.push_back(text);
  // Both captures land on d5, so the order by target does not separate them; the pawn nearer the
  // h-file comes first.
  EXPECT_EQ(captures, (std::vector<std::string>{"e4d5", "c4d5"}));
}

// Moves that must, or must not, be generated; `count` is the number of legal moves.
TEST(MoveGen, LegalityCornerCases) {
  // `present` and `absent` name only the moves of interest; `count` catches any other move too
  // many or missing.
  struct Case {
    const char* what;
    const char* fen;
    std::vector<std::string> present, absent;
    size_t count;
  };
  // In the first en passant case the white king on a5 and the rook on h5 have only the pawns on b5
  // and c5 between them. b5c6 would lift both off the rank at once, which a test for pinned pieces
  // alone does not see; a5a4, a5a6, a5b6 and b5b6 make the four legal moves. In the case of the
  // checking line, e4e3 looks shielded from the rook on e8 only by the king itself, so the king
  // must be taken off the board when the squares it steps to are tested for attack.
  const Case cases[] = {
      {"pinned knight cannot move", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", {"e1d1"}, {"e2c3", "e2g1", "e2d4"}, 4},
      {"pinned rook moves along the pin and takes the pinner",
       "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1",
       {"e2e3", "e2e7"},
       {"e2d2", "e2f2"},
       9},
      {"pinned pawn may capture the pinning bishop only", "4k3/8/8/8/8/2b5/3P4/4K3 w - - 0 1", {"d2c3"}, {"d2d3", "d2d4"}, 5},
      {"en passant exposing the king along the rank", "8/8/8/KPp4r/8/8/8/7k w - c6 0 2", {"b5b6"}, {"b5c6"}, 4},
      {"en passant that takes the checker but opens a diagonal", "8/8/8/2k5/3Pp3/8/8/6BK b - d3 0 1", {"c5d6"},
       {"e4d3", "c5d4"}, 7},
      {"the king cannot step back along the checking line", "4r2k/8/8/8/4K3/8/8/8 w - - 0 1",
       {"e4d3", "e4f3", "e4d4", "e4f4", "e4d5", "e4f5"}, {"e4e3", "e4e5"}, 6},
      {"double check leaves only king moves", "4k3/8/8/8/7b/8/6N1/4K2r w - - 0 1", {"e1d2", "e1e2"},
       {"g2h4", "e1d1", "e1f1"}, 2},
      {"the pawn that just double-pushed with check is taken en passant", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
       {"e4d3", "c5d4"}, {}, 9},
      {"en passant does not answer a check by another pawn", "8/8/8/8/3pP3/5k2/6P1/4K3 b - e3 0 1",
       {"f3g2"}, {"d4e3"}, 6},
      {"check by a knight: capture it or step away", "4k3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1",
       {"e1d2", "e1e2", "e1f1"}, {"e1g1", "e1c1", "a1a2"}, 4},
      {"no castling out of check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1d1"}, {"e1g1", "e1c1"}, 4},
      {"no castling through an attacked square", "5rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1c1"}, {"e1g1"}, 23},
      {"no castling into an attacked square", "4k3/8/8/8/8/8/7b/R3K2R w KQ - 0 1", {"e1c1"}, {"e1g1"}, 19},
      {"queen-side castling may cross an attacked b1", "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1c1", "e1g1"}, {}, 26},
      {"queen-side castling needs b1 empty", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", {"e1g1"}, {"e1c1"}, 25},
      {"no castling past the attack of a pawn", "4k3/8/8/8/8/8/6p1/R3K2R w KQ - 0 1", {"e1c1", "h1g1"}, {"e1g1"}, 24},
      {"a block by a double push", "4k3/8/8/8/K6r/8/3P4/8 w - - 0 1", {"d2d4"}, {"d2d3"}, 5},
      {"a block by a promotion", "1r2k3/P7/8/8/8/8/8/1K6 w - - 0 1", {"a7b8q", "a7b8n"}, {"a7a8q"}, 8},
      {"a pawn pinned on its file pushes once and twice", "4k3/4r3/8/8/8/8/4P3/4K3 w - - 0 1", {"e2e3", "e2e4"},
       {}, 6},
      {"a pinned pawn promotes by taking its pinner alone", "7K/8/8/8/8/2k5/1p6/B1N5 b - - 0 1",
       {"b2a1q", "b2a1n"}, {"b2b1q", "b2c1q"}, 9},
  };
  for (const Case& c : cases) {
    auto b = board_from(c.fen);
    const std::vector<std::string> moves = texts(*b, legal_moves(*b));
    for (const std::string& m : c.present) EXPECT_TRUE(contains(moves, m)) << c.what << ": " << m << " missing";
    for (const std::string& m : c.absent) EXPECT_FALSE(contains(moves, m)) << c.what << ": " << m << " generated";
    // Without this a generator could pass the two loops above and still return illegal moves that
    // no case names.
    EXPECT_EQ(moves.size(), c.count) << c.what;
    // Perft's last ply counts without writing; both must agree on every corner.
    EXPECT_EQ(size_t(count_moves(*b)), c.count) << c.what;
  }
}

TEST(MoveGen, TheMostMovesALegalPositionHas) {
  auto b = board_from("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
  std::vector<Move> moves = legal_moves(*b);
  EXPECT_EQ(moves.size(), 218u);
  std::sort(moves.begin(), moves.end());
  // Sorting puts equal moves side by side, so finding no equal neighbours shows that the 218 moves
  // are all different.
  EXPECT_EQ(std::adjacent_find(moves.begin(), moves.end()), moves.end());
}

// Every move the generators return is one of the legal moves, only once.
void expect_subset_of_legal(const Board& b, const std::vector<Move>& part, const char* fen) {
  const std::vector<Move> all = legal_moves(b);
  // Sorts a copy, so that failures in the last loop are still reported in the generator's order.
  std::vector<Move> sorted = part;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << fen;
  for (Move m : part) EXPECT_NE(std::find(all.begin(), all.end(), m), all.end()) << fen << ' ' << move_to_text(b, m);
}

// In none of these is the side to move in check, which the quiet check test asserts; a position
// added here must keep to that. They still contain captures, and among them are an en passant
// square, a pawn about to promote, castling rights and one position with Black to move, because
// the capture test runs over the same list.
const char* const QUIET_POSITIONS[] = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6",
    "7k/8/8/8/8/2N5/1B6/K7 w - - 0 1",
    "8/8/8/3k4/8/4P3/2P5/4K3 w - - 0 1",
    "4k3/8/8/3pP3/8/8/8/R3K2R w KQ d6 0 2",
    "r6k/1P6/8/8/4Q3/8/3B4/R3K1N1 w Q - 0 1",
    "3k4/8/8/4p3/3P1P2/8/8/4K2R b K - 0 1",
};

TEST(MoveGen, QuietChecksAreQuietChecks) {
  for (const char* fen : QUIET_POSITIONS) {
    auto b = board_from(fen);
    ASSERT_EQ(b->st->checkers, 0u) << fen;
    Move list[MAX_MOVES];
    const std::vector<Move> checks(list, gen_quiet_checks(*b, list));
    expect_subset_of_legal(*b, checks, fen);
    for (Move m : checks) {
      const std::string where = std::string(fen) + ' ' + move_to_text(*b, m);
      // The move is played and undone inside the helper, so the lookups below see the board as it
      // was before the move: an empty target means no capture.
      EXPECT_TRUE(gives_check_after(*b, m)) << where;
      EXPECT_TRUE(b->piece_on[move_to(m)] == NO_PIECE) << where;
      // A king's move can uncover a check as well, but this generator leaves those out, along with
      // promotions.
      EXPECT_NE(b->piece_on[move_from(m)], KING) << where;
      EXPECT_NE(move_kind(m), PROMOTION) << where;
    }
  }
}

// Every checking move of a knight, bishop, rook or queen to an empty square,
// and every single pawn push that checks, is among the quiet checks.
TEST(MoveGen, QuietChecksMissNoPieceCheck) {
  for (const char* fen : QUIET_POSITIONS) {
    auto b = board_from(fen);
    Move list[MAX_MOVES];
    const std::vector<Move> checks(list, gen_quiet_checks(*b, list));
    for (Move m : legal_moves(*b)) {
      const Square from = move_from(m), to = move_to(m);
      const PieceType piece = b->piece_on[from];
      // Captures, king moves, castling, en passant and promotions lie outside what the generator
      // promises, so they are not demanded of it.
      if (b->piece_on[to] != NO_PIECE || piece == KING || move_kind(m) != NORMAL) continue;
      // The target is one rank from the start in either direction, and a pawn of the moving side
      // on that target attacks the enemy king. `turn ^ 1` is the other side.
      const bool single_push_check = piece == PAWN && (to == from + 8 || to == from - 8) &&
                                     (pawn_attacks[b->turn][to] & bit(b->king_sq[b->turn ^ 1]));
      // Double pushes and checks that a pawn only uncovers are not required here; the next test
      // asks for one double push by name.
      if (piece == PAWN && !single_push_check) continue;
      if (!gives_check_after(*b, m)) continue;
      EXPECT_NE(std::find(checks.begin(), checks.end(), m), checks.end()) << fen << ' ' << move_to_text(*b, m);
    }
  }
}

TEST(MoveGen, QuietChecksIncludeDiscoveredAndPawnChecks) {
  struct Case {
    const char* fen;
    std::vector<std::string> present;
  };
  // The knight on c3 stands between the bishop on b2 and the king on h8, so each of its eight
  // moves uncovers a check. In the second position the pawns check d5 themselves, one by a single
  // push to e4 and one by a double push to c4.
  const Case cases[] = {
      {"7k/8/8/8/8/2N5/1B6/K7 w - - 0 1", {"c3a2", "c3b1", "c3d1", "c3e2", "c3e4", "c3a4", "c3b5", "c3d5"}},
      {"8/8/8/3k4/8/4P3/2P5/4K3 w - - 0 1", {"e3e4", "c2c4"}},
  };
  for (const Case& c : cases) {
    auto b = board_from(c.fen);
    Move list[MAX_MOVES];
    const std::vector<std::string> checks = texts(*b, {list, gen_quiet_checks(*b, list)});
    for (const std::string& m : c.present) EXPECT_TRUE(contains(checks, m)) << c.fen << ' ' << m;
  }
}

// The capture stages of the move sorter: pieces and pawns aimed at the
// enemy pieces and the en-passant square give exactly the legal captures.
TEST(MoveGen, TargetedGeneratorsGiveTheCaptures) {
  for (const char* fen : QUIET_POSITIONS) {
    auto b = board_from(fen);
    const Bitboard enemies = b->by_color[b->turn ^ 1];
    // The en passant square is empty, so it is added for the pawns alone: a piece that moves there
    // captures nothing.
    const Bitboard ep = b->st->ep_square == NO_SQUARE ? 0 : bit(b->st->ep_square);
    Move list[MAX_MOVES];
    Move* end = gen_piece_moves(*b, enemies, list, true);
    // Continues from the `end` of the piece moves, so both stages fill one array. Here `true`
    // keeps all four promotions, which the full list also has when a pawn takes on the last rank.
    end = gen_pawn_moves(*b, enemies | ep, end, true);
    std::vector<Move> captures(list, end);
    expect_subset_of_legal(*b, captures, fen);

    std::vector<Move> expected;
    for (Move m : legal_moves(*b))
      if (b->piece_on[move_to(m)] != NO_PIECE || move_kind(m) == EN_PASSANT) expected.push_back(m);
    // The two lists may be in different orders, so both are sorted and only their contents count.
    std::sort(captures.begin(), captures.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts(*b, captures), texts(*b, expected)) << fen;
  }
}

TEST(MoveGen, FullGeneratorDispatchesOnCheck) {
  auto quiet = board_from("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  Move list[MAX_MOVES];
  // The lists are not sorted, so the generator called directly must give the same moves in the
  // same order as the general one.
  EXPECT_EQ(texts(*quiet, {list, gen_non_evasions(*quiet, list)}), texts(*quiet, legal_moves(*quiet)));
  // The knight on d3 checks the king on e1, so here it is the evasion generator that must match
  // the general one.
  auto in_check = board_from("4k3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1");
  EXPECT_EQ(texts(*in_check, {list, gen_evasions(*in_check, list)}), texts(*in_check, legal_moves(*in_check)));
}

}  // namespace
