// Attackers, hanging pieces, draws by rule and check detection.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board.h"
#include "board/board_checks.h"
#include "movegen/movegen.h"

namespace {

using board_checks::board_from;
using board_checks::legal_move;


// Checks queries on a board by setting up FEN positions and comparing the answers with results
// worked out by hand. Moves are given as text and matched against the legal moves of the board as
// it stands at that moment, so a sequence only works in playing order. The draw tests build up a
// chain of states by playing moves and shift root_st to set where the search begins. The check
// tests ask gives_check before the move is played and then hold its answer against st->checkers on
// the resulting board.
void play_moves(Board& b, std::initializer_list<const char*> moves) {
  for (const char* text : moves) play(b, legal_move(b, text));
}

Bitboard squares(std::initializer_list<Square> list) {
  Bitboard set = 0;
  for (Square s : list) set |= bit(s);
  return set;
}

TEST(AttackersTo, EveryKindOfAttackerOfBothColours) {
  // The target d4 is empty and the attackers are wanted from both sides at once. The a1 bishop is
  // missing from the first set because the c3 pawn stands on its diagonal.
  auto b = board_from("3q4/8/8/1N2p3/7R/2P1k3/8/B5K1 w - - 0 1");
  EXPECT_EQ(attackers_to(*b, D4, b->st->occ), squares({C3, B5, E5, D8, E3, H4}));
  // The bishop behind c3 shows once c3 leaves the occupancy; c3 itself is still reported.
  EXPECT_EQ(attackers_to(*b, D4, b->st->occ & ~bit(C3)), squares({C3, B5, E5, D8, E3, H4, A1}));
}

struct HangingCase {
  const char* name;
  const char* fen;
  Bitboard hanging;
  // Penalty for the whole set, which can be 0 although the set is not empty, as with a single
  // loose piece that is not pinned.
  int value;
};

// White is to move in every row and only White's pieces are expected. The c3 rook counts as pinned
// because the e5 bishop looks through it at the king on a1. The knight on d4 is in the set
// although c3 defends it, since its attacker is a pawn.
TEST(Hanging, PiecesAndTheirValue) {
  const HangingCase cases[] = {
      {"one loose piece, not pinned", "4r2k/8/8/8/4N3/8/8/K7 w - - 0 1", bit(E4), 0},
      {"one loose pinned rook", "7k/8/8/4b3/8/2R5/8/K7 w - - 0 1", bit(C3), 272},
      {"loose knight and queen", "r3r2k/8/8/Q7/4N3/8/8/7K w - - 0 1", bit(A5) | bit(E4), 165},
      {"loose pawn and knight", "r3r2k/8/8/8/4N3/8/P7/7K w - - 0 1", bit(A2) | bit(E4), 40},
      {"defended knight attacked by a pawn", "k7/8/8/4p3/3N4/2P5/8/7K w - - 0 1", bit(D4), 0},
      {"defended pieces", START_FEN, 0, 0},
  };
  for (const HangingCase& c : cases) {
    auto b = board_from(c.fen);
    EXPECT_EQ(hanging_pieces(*b), c.hanging) << c.name;
    // The value is taken from the set the query returned, not from the expected one, so a wrong
    // set can fail both lines.
    EXPECT_EQ(hanging_value(*b, hanging_pieces(*b)), c.value) << c.name;
  }
}

TEST(Repetition, InsideTheSearchTheFirstReturnIsADraw) {
  auto b = board_from(START_FEN);
  play_moves(*b, {"g1f3", "g8f6", "f3g1"});
  EXPECT_FALSE(is_draw(*b));
  play_moves(*b, {"f6g8"});
  EXPECT_TRUE(is_draw(*b));  // back at the root
}

TEST(Repetition, ARepeatOfAPositionReachedInsideTheSearch) {
  auto b = board_from(START_FEN);
  // Both occurrences have Black to move. No black pawn can take on e3, so the double push must not
  // make the first one compare as different.
  play_moves(*b, {"e2e4", "g8f6", "g1f3", "f6g8"});
  EXPECT_FALSE(is_draw(*b));
  play_moves(*b, {"f3g1"});  // the position after 1.e4 again, four plies after the pawn move
  EXPECT_TRUE(is_draw(*b));
}

// The start position stands at plies 0, 4 and 8. With the root at ply 4 there is only one earlier
// occurrence, which is not enough. At ply 8 the match is the root itself, so one is enough. With
// the root moved to ply 8, plies 0 and 4 are two earlier occurrences and make it a draw again.
TEST(Repetition, BeforeTheRootItTakesTheThirdOccurrence) {
  auto b = board_from(START_FEN);
  play_moves(*b, {"g1f3", "g8f6", "f3g1", "f6g8"});
  b->root_st = b->st;  // the search starts on the second occurrence
  EXPECT_FALSE(is_draw(*b));

  play_moves(*b, {"g1f3", "g8f6", "f3g1", "f6g8"});
  EXPECT_TRUE(is_draw(*b));  // returned to the root inside the search

  b->root_st = b->st;  // the search starts on the third occurrence
  EXPECT_TRUE(is_draw(*b));
}

TEST(Repetition, NotLookedForBelowTheFirstState) {
  // The counter starts at 60 but no states exist for those plies. After two moves it reads 62 with
  // only two states behind, so the look back has to stop at the first state and not trust the
  // counter alone.
  auto b = board_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 60 40");
  play_moves(*b, {"g1f3", "g8f6"});
  EXPECT_FALSE(is_draw(*b));
  play_moves(*b, {"f3g1", "f6g8"});
  EXPECT_TRUE(is_draw(*b));
}

TEST(FiftyMoves, DrawFromTheHundredthPlyUnlessInCheck) {
  EXPECT_FALSE(is_draw(*board_from("4k3/8/8/8/8/8/8/R3K3 w - - 99 80")));
  EXPECT_TRUE(is_draw(*board_from("4k3/8/8/8/8/8/8/R3K3 w - - 100 80")));
  // A check on the hundredth ply may be a mate, which the rule does not spoil:
  // only the moves can tell, so the board leaves it to its caller.
  auto b = board_from("k7/8/1K6/8/8/8/8/7R w - - 99 80");
  play_moves(*b, {"h1h8"});
  EXPECT_FALSE(is_draw(*b));
}

struct MaterialCase {
  const char* fen;
  bool draw;
};

TEST(InsufficientMaterial, AtMostOneMinorPieceEachOrBishopsOfOneColour) {
  const MaterialCase cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", true},
      {"2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},  // bishops on opposite colours
      {"3bk3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},   // and on the same colour
      {"1n2k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false},  // bishops of both colours can mate
      {"1B6/8/6k1/8/8/8/K4B2/8 w - - 0 1", true},   // two bishops, both on dark squares
      {"1B6/8/6k1/8/3B4/8/K4B2/8 b - - 0 1", true},
      {"1B6/8/6k1/4b3/8/8/K4B2/8 w - - 0 1", true},  // the defender's bishop on that colour too
      {"1B6/8/6k1/3b4/8/8/K4B2/8 w - - 0 1", false},  // and on the other
      {"1B6/8/6k1/8/8/8/K4BN1/8 w - - 0 1", false},  // a knight can cover the other colour
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
      {"3qk3/8/8/8/8/8/8/4K3 w - - 0 1", false},
  };
  for (const MaterialCase& c : cases) {
    auto b = board_from(c.fen);
    EXPECT_EQ(insufficient_material(*b), c.draw) << c.fen;
    EXPECT_EQ(is_draw(*b), c.draw) << c.fen;
  }
}

struct CheckCase {
  const char* name;
  const char* fen;
  const char* move;
  // 0 is no check, 1 a check by the moved piece alone, 2 a check in which another piece takes
  // part, with or without the moved one. In castling the rook counts as the moved piece.
  int check;
};

TEST(GivesCheck, DirectDiscoveredAndSpecialMoves) {
  const CheckCase cases[] = {
      {"knight checks", "4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4d6", 1},
      {"quiet knight move", "4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4c3", 0},
      {"knight uncovers the rook", "4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", "e4c3", 2},
      {"double check counts as uncovered", "4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", "e4d6", 2},
      {"pawn stays on the rook's file", "4k3/8/8/8/4P3/8/8/K3R3 w - - 0 1", "e4e5", 0},
      {"pawn checks", "4k3/8/3P4/8/8/8/8/K7 w - - 0 1", "d6d7", 1},
      {"king steps along its own bishop's line", "7k/8/8/8/8/2K5/8/B7 w - - 0 1", "c3d4", 0},
      {"king steps off its own bishop's line", "7k/8/8/8/8/2K5/8/B7 w - - 0 1", "c3c4", 2},
      {"en passant opens the rank through both pawns", "8/8/8/R2Pp2k/8/8/8/4K3 w - e6 0 1", "d5e6", 2},
      {"en passant capture checks", "8/4k3/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 1},
      {"black en passant opens the rank through both pawns", "4k3/8/8/8/r2Pp2K/8/8/8 b - d3 0 1", "e4d3", 2},
      {"black en passant opens a diagonal through the pawn taken", "4k3/b7/8/8/3Pp3/8/8/6K1 b - d3 0 1", "e4d3", 2},
      {"castled rook checks through the king's square", "8/8/8/8/8/8/8/2k1K2R w K - 0 1", "e1g1", 1},
      {"long castling, rook checks up the file", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1},
      {"castling without check", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0},
      {"promotion to a checking knight", "8/4P1k1/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", 1},
      {"promotion to a queen that does not check", "8/4P1k1/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", 0},
      {"promoted rook sees through the pawn's square", "8/6P1/8/8/8/8/8/K5k1 w - - 0 1", "g7g8r", 1},
      {"promoted bishop does not", "8/6P1/8/8/8/8/8/K5k1 w - - 0 1", "g7g8b", 0},
      {"promotion opens the rook's rank", "8/RP5k/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 2},
      {"black knight checks", "4k3/8/8/8/3n4/8/8/4K3 b - - 0 1", "d4f3", 1},
      {"black pawn checks", "4k3/8/8/8/8/3p4/8/4K3 b - - 0 1", "d3d2", 1},
  };
  for (const CheckCase& c : cases) {
    auto b = board_from(c.fen);
    const Move m = legal_move(*b, c.move);
    EXPECT_EQ(gives_check(*b, m), c.check) << c.name;
    if (!m) continue;
    // The move really checks exactly when reported so.
    play(*b, m);
    EXPECT_EQ(b->st->checkers != 0, c.check != 0) << c.name;
  }
}

// Over every move of real positions two plies deep: a check is reported
// exactly when the move checks, as the moved piece alone (1) or with another (2).
void expect_checks_as_played(Board& b, int depth, const std::string& fen) {
  // Each level of the recursion needs its own list, because the caller is still stepping through
  // its list.
  Move list[MAX_MOVES];
  Move* const end = gen_moves(b, list);
  for (Move* it = list; it != end; ++it) {
    const Move m = *it;
    // The answer, the landing square and the move text all have to be taken before play changes
    // the board they are read from.
    const int check = gives_check(b, m);
    // A castling check comes from the rook, so its target square is used: f1 for e1g1, not g1.
    const Square landing = move_kind(m) == CASTLING ? castling_of(b, m).rook_to : move_to(m);
    // At the second ply this names the root position and the last move, but not the move between
    // them.
    const std::string where = fen + " after " + move_to_text(b, m);
    play(b, m);
    const Bitboard checkers = b.st->checkers;
    // After the double check e4d6 with a rook on e1, the checkers are d6 and e1. Removing d6
    // leaves e1, which is why the answer is 2.
    const Bitboard others = checkers & ~bit(landing);
    if (check == 1) {
      EXPECT_EQ(checkers, bit(landing)) << where;
    } else if (check == 2) {
      EXPECT_NE(others, 0u) << where;
    } else {
      EXPECT_EQ(check, 0) << where;
      EXPECT_EQ(checkers, 0u) << where;
    }
    if (depth > 1) expect_checks_as_played(b, depth - 1, fen);
    // The rest of the list was generated for this position, so it must be restored before the next
    // move is played.
    undo(b);
  }
}

TEST(GivesCheck, AgreesWithTheBoardOnEveryMoveOfATree) {
  for (const char* fen : board_checks::WELL_KNOWN_FENS) {
    auto b = board_from(fen);
    expect_checks_as_played(*b, 2, fen);
  }
}

// Chess960 castling checks only with its rook, from wherever the rook lands.
TEST(GivesCheck, Chess960Castling) {
  const CheckCase cases[] = {
      {"the rook comes from c1 to check on the f-file", "5k2/8/8/8/8/8/8/1KR5 w K - 0 1", "b1c1", 1},
      {"the king stays, the rook checks from f1", "5k2/8/8/8/8/8/8/6KR w K - 0 1", "g1h1", 1},
      {"king and rook swap, the rook checks from f1", "5k2/8/8/8/8/8/8/5KR1 w K - 0 1", "f1g1", 1},
      {"the rook checks on d1 along the rank", "8/8/8/8/8/8/8/RK3k2 w Q - 0 1", "b1a1", 1},
      {"the rook takes the king's square and checks up the file", "3k4/8/8/8/8/8/8/R2K4 w Q - 0 1", "d1a1", 1},
      {"the rook lands beside the enemy king's file", "6k1/8/8/8/8/8/8/1KR5 w K - 0 1", "b1c1", 0},
  };
  for (const CheckCase& c : cases) {
    // With true as second argument, castling is written as the king taking its own rook: b1c1 puts
    // the king on g1 and the rook on f1.
    auto b = board_from(c.fen, true);
    const Move m = legal_move(*b, c.move);
    EXPECT_EQ(gives_check(*b, m), c.check) << c.name;
    if (!m) continue;
    play(*b, m);
    EXPECT_EQ(b->st->checkers != 0, c.check != 0) << c.name;
  }
}

}  // namespace
