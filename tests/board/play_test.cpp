// Making and unmaking moves: the incremental state against a fresh reading,
// and undo restoring everything exactly.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/board_checks.h"
#include "movegen/movegen.h"

namespace {

using board_checks::board_from;
using board_checks::WELL_KNOWN_FENS;
using board_checks::fresh_difference;
using board_checks::incremental_difference;
using board_checks::Placement;
using board_checks::state_difference;

// Plays every legal move down to `depth` plies, checking each position
// reached against a fresh reading and each undo against the state before.
void check_tree(Board& b, int depth, const std::string& root) {
  // Each level of the recursion has its own list, because the moves of this position are still
  // being walked while the deeper ones are generated.
  Move list[MAX_MOVES];
  Move* const end = gen_moves(b, list);
  for (const Move* m = list; m != end; ++m) {
    // Placement also keeps the state pointer, so the comparison after undo proves that the stack
    // is back at the same entry. The state itself is copied by value, as a pointer would show any
    // damage on both sides of the comparison.
    const Placement before(b);
    const GameState saved = *b.st;
    // En passant takes nothing on its target square; castling takes nothing, though in
    // Chess960 its king may go to its own rook's square.
    const bool takes_on_target = move_kind(*m) == NORMAL || move_kind(*m) == PROMOTION;
    // Has to be read before play, which puts the moving piece on that square.
    const PieceType victim = takes_on_target ? b.piece_on[move_to(*m)] : NO_PIECE;
    play(b, *m);
    const std::string where = root + " after " + move_to_text(b, *m);
    ASSERT_EQ(b.st, before.st + 1) << where;
    // The move and its capture need checks of their own, since state_difference leaves both out.
    ASSERT_EQ(b.st->last_move, *m) << where;
    ASSERT_EQ(b.st->captured, victim) << where;
    // The two checks complement each other: the first recomputes keys and sums from the pieces,
    // the second reads the position afresh and so also covers pins, attacks, checkers, rights, the
    // en-passant square and the clock.
    ASSERT_EQ(incremental_difference(b), "") << where;
    ASSERT_EQ(fresh_difference(b), "") << where;
    // A failed ASSERT leaves just the level it stands in. If that happens between play and undo,
    // the move stays on the board and the caller's comparison fails as well, so the first failure
    // reported is the one to look at.
    if (depth > 1) check_tree(b, depth - 1, where);
    undo(b);
    ASSERT_TRUE(Placement(b) == before) << where;
    ASSERT_EQ(state_difference(*b.st, saved), "") << where;
    ASSERT_EQ(b.st->last_move, saved.last_move) << where;
  }
}

TEST(PlayUndo, EveryMoveTwoPliesDeep) {
  // The temporary board lives until the end of the full expression, so the reference handed to
  // check_tree stays valid through the whole walk.
  for (const char* fen : WELL_KNOWN_FENS) check_tree(*board_from(fen), 2, fen);
  // Bishops and a queen bearing on both sides' castling squares.
  const char* sliders = "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1";
  // White moves first, so the second ply reaches Black's captures on a1 and h1, each of which
  // takes a castling right along with the rook.
  check_tree(*board_from(sliders), 2, sliders);
}

// Small positions full of en passant, castling and promotion, three plies deep.
TEST(PlayUndo, SpecialMovesThreePliesDeep) {
  // Two rows are about en passant on a line. With the bishop on c5, c4xd3 removes the pawn on d4
  // and uncovers a check on f2. With the queen on h4, e4xd3 would clear both pawns off the rank
  // and expose the king on a4, so it must not be among the legal moves.
  const char* fens[] = {
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
      "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
      "4k3/1P6/8/8/8/8/K7/8 w - - 0 1",
      "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1",
  };
  for (const char* fen : fens) {
    auto b = board_from(fen);
    check_tree(*b, 3, fen);
  }
}

TEST(PlayUndo, DoublePushRecordsEnPassantOnlyWhenAPawnCanTake) {
  auto b = board_from(START_FEN);
  // No black pawn stands beside e4, so there is nothing to record, unlike in the second position,
  // where the pawn on d4 can take.
  play(*b, make_move(E2, E4));
  EXPECT_EQ(b->st->ep_square, NO_SQUARE);
  EXPECT_EQ(b->st->rule50, 0);

  b = board_from("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
  play(*b, make_move(E2, E4));
  EXPECT_EQ(b->st->ep_square, E3);
  // The chance lasts for one move: any reply that does not use it clears the square.
  play(*b, make_move(E8, E7));
  EXPECT_EQ(b->st->ep_square, NO_SQUARE);
}

TEST(PlayUndo, EnPassantCaptureRemovesThePawnBehind) {
  auto b = board_from("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2");
  const Placement before(*b);
  play(*b, make_move(E5, D6, EN_PASSANT));
  EXPECT_EQ(b->piece_on[D5], NO_PIECE);
  EXPECT_EQ(b->piece_on[D6], PAWN);
  // captured describes the target square, which was empty. undo therefore cannot learn from it
  // that a pawn was taken, and has to put that pawn back because of the move's kind.
  EXPECT_EQ(b->st->captured, NO_PIECE);
  EXPECT_EQ(pieces(*b, BLACK, PAWN), 0u);
  EXPECT_EQ(b->st->rule50, 0);
  undo(*b);
  EXPECT_TRUE(Placement(*b) == before);
  EXPECT_EQ(b->piece_on[D5], PAWN);
}

TEST(PlayUndo, PromotionToEachPiece) {
  // Each promotion is also a capture, so undo has to turn the new piece back into a pawn on a7 and
  // restore a black knight on b8.
  for (PieceType t : {KNIGHT, BISHOP, ROOK, QUEEN}) {
    auto b = board_from("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    const Placement before(*b);
    play(*b, make_move(A7, B8, PROMOTION, t));
    EXPECT_EQ(b->piece_on[B8], t);
    EXPECT_EQ(pieces(*b, WHITE, t), bit(B8));
    EXPECT_EQ(b->by_type[PAWN], 0u);
    EXPECT_EQ(b->st->captured, KNIGHT);
    // Picks the digit that counts White's pieces of this type. For the queen, type 4, the shift is
    // 4 * (2 * 4 + 0) = 32 bits, and the digit there must have gone from 0 to 1.
    EXPECT_EQ((b->st->material_key >> (4 * (2 * t + WHITE))) & 15, 1u);
    EXPECT_EQ(incremental_difference(*b), "");
    undo(*b);
    EXPECT_TRUE(Placement(*b) == before);
    EXPECT_EQ(b->piece_on[A7], PAWN);
    EXPECT_EQ(b->piece_on[B8], KNIGHT);
    EXPECT_EQ(color_on(*b, B8), BLACK);
  }
}

TEST(PlayUndo, CastlingMovesTheRook) {
  struct Case {
    const char* fen;
    Move move;
    Square rook_from, rook_to;
    int rights_after;
  };
  const char* both = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* both_black = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  // Castling costs the side that castles both of its rights, whichever wing it used, and leaves
  // the opponent's alone.
  const Case cases[] = {
      {both, make_move(E1, G1, CASTLING), H1, F1, BLACK_OO | BLACK_OOO},
      {both, make_move(E1, C1, CASTLING), A1, D1, BLACK_OO | BLACK_OOO},
      {both_black, make_move(E8, G8, CASTLING), H8, F8, WHITE_OO | WHITE_OOO},
      {both_black, make_move(E8, C8, CASTLING), A8, D8, WHITE_OO | WHITE_OOO},
  };
  for (const Case& c : cases) {
    auto b = board_from(c.fen);
    const Placement before(*b);
    const Color us = b->turn;
    play(*b, c.move);
    EXPECT_EQ(b->piece_on[c.rook_from], NO_PIECE) << move_to_text(*b, c.move);
    EXPECT_EQ(b->piece_on[c.rook_to], ROOK) << move_to_text(*b, c.move);
    EXPECT_EQ(b->king_sq[us], move_to(c.move));
    EXPECT_EQ(b->st->crights, c.rights_after) << move_to_text(*b, c.move);
    // Castling is neither a capture nor a pawn move, so the clock goes on from 0 to 1.
    EXPECT_EQ(b->st->rule50, 1);
    undo(*b);
    EXPECT_TRUE(Placement(*b) == before) << move_to_text(*b, c.move);
    EXPECT_EQ(b->st->crights, 15);
  }
}

// Chess960 castling: king and rook land wherever the wing says, also on each
// other's squares or where they stand, and undo puts both back.
TEST(PlayUndo, Chess960CastlingMovesKingAndRookTogether) {
  struct Case {
    const char* fen;
    Move move;
    Square rook_from, rook_to;
    int rights_after;
  };
  const char* swap = "rkqnbbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN w GAha - 0 1";  // f1 and g1 trade
  const char* onto_rook = "2rk1r2/pppppppp/8/8/8/8/PPPPPPPP/2RK1R2 w KQkq - 0 1";
  const char* stays = "1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1RK4R b KQkq - 0 1";
  // The move names the square where the king lands, not the rook's. In the first row king and rook
  // swap f1 and g1; in the third the king goes to g1 and the rook stays on f1; in the fourth the
  // king stays on g8 and the rook jumps from h8 to f8.
  const Case cases[] = {
      {swap, make_move(F1, G1, CASTLING), G1, F1, BLACK_OO | BLACK_OOO},
      {onto_rook, make_move(D1, C1, CASTLING), C1, D1, BLACK_OO | BLACK_OOO},
      {onto_rook, make_move(D1, G1, CASTLING), F1, F1, BLACK_OO | BLACK_OOO},
      {stays, make_move(G8, G8, CASTLING), H8, F8, WHITE_OO | WHITE_OOO},
      {stays, make_move(G8, C8, CASTLING), B8, D8, WHITE_OO | WHITE_OOO},
  };
  for (const Case& c : cases) {
    auto b = board_from(c.fen, true);
    const std::string text = move_to_text(*b, c.move);
    const Placement before(*b);
    const GameState saved = *b->st;
    const Color us = b->turn;
    const Square king_to = move_to(c.move);
    play(*b, c.move);
    EXPECT_EQ(pieces(*b, us, KING), bit(king_to)) << text;
    EXPECT_EQ(b->king_sq[us], king_to) << text;
    EXPECT_TRUE(pieces(*b, us, ROOK) & bit(c.rook_to)) << text;
    // The rook's old square is empty unless the rook stays there or the king has landed on it, as
    // on g1 in the first row.
    if (c.rook_from != c.rook_to && c.rook_from != king_to) {
      EXPECT_EQ(b->piece_on[c.rook_from], NO_PIECE) << text;
    }
    // Where the two pieces share squares, clearing one after placing the other could erase a rook
    // or leave a second one behind; the count catches both.
    EXPECT_EQ(popcount(pieces(*b, us, ROOK)), 2) << text;
    EXPECT_EQ(b->st->crights, c.rights_after) << text;
    EXPECT_EQ(b->st->captured, NO_PIECE) << text;
    EXPECT_EQ(incremental_difference(*b), "") << text;
    EXPECT_EQ(fresh_difference(*b), "") << text;
    undo(*b);
    EXPECT_TRUE(Placement(*b) == before) << text;
    EXPECT_EQ(state_difference(*b->st, saved), "") << text;
  }
}

// A right goes with its own rook and king, wherever they stand.
TEST(PlayUndo, Chess960RightsFollowTheirKingAndRooks) {
  struct Case {
    Move move;
    int rights_after;
  };
  // A capture of rook by rook costs both sides a right: g1xg8 ends White's king side because its
  // rook left and Black's because its rook is gone. A king move ends both rights of its side.
  const Case cases[] = {
      {make_move(B1, A1), WHITE_OO | BLACK_OO | BLACK_OOO},
      {make_move(G1, H1), WHITE_OOO | BLACK_OO | BLACK_OOO},
      {make_move(G1, G8), WHITE_OOO | BLACK_OOO},
      {make_move(B1, B8), WHITE_OO | BLACK_OO},
      {make_move(E1, F1), BLACK_OO | BLACK_OOO},
      {make_move(E1, D2), BLACK_OO | BLACK_OOO},
  };
  for (const Case& c : cases) {
    auto b = board_from("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", true);
    play(*b, c.move);
    EXPECT_EQ(b->st->crights, c.rights_after) << move_to_text(*b, c.move);
  }
}

// Every castling of these positions, and every move around it, three plies deep.
TEST(PlayUndo, Chess960ThreePliesDeep) {
  // In the row with the queen on a1, castling queen side would leave the king on c1 and take the
  // rook from b1 to d1. That opens the first rank to the queen, so the move must not be generated.
  const char* fens[] = {
      "rkqnbbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN w GAha - 0 1",
      "2rk1r2/pppbqppp/2n2n2/4p3/4P3/2N2N2/PPPBQPPP/2RK1R2 w KQkq - 0 1",
      "1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1RK4R w KQkq - 0 1",
      "4k3/8/8/8/8/8/8/qRK4R w KQ - 0 1",
      "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1",
      "r1k4r/8/8/8/8/8/8/RR2K1RR w GBkq - 0 1",
  };
  for (const char* fen : fens) check_tree(*board_from(fen, true), 3, fen);
}

TEST(PlayUndo, RookMovesAndCapturesClearRights) {
  struct Case {
    Move move;
    int rights_after;
  };
  // Same rule with the rooks at home: a1xa8 clears the queen-side right of both players, h1xh8 the
  // king-side one.
  const Case cases[] = {
      {make_move(A1, B1), WHITE_OO | BLACK_OO | BLACK_OOO},
      {make_move(H1, G1), WHITE_OOO | BLACK_OO | BLACK_OOO},
      {make_move(A1, A8), WHITE_OO | BLACK_OO},
      {make_move(H1, H8), WHITE_OOO | BLACK_OOO},
      {make_move(E1, F1), BLACK_OO | BLACK_OOO},
      {make_move(E1, D2), BLACK_OO | BLACK_OOO},
  };
  for (const Case& c : cases) {
    auto b = board_from("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    play(*b, c.move);
    EXPECT_EQ(b->st->crights, c.rights_after) << move_to_text(*b, c.move);
  }
}

TEST(PlayUndo, NullMove) {
  auto b = board_from("4k3/8/8/8/3p4/8/4P3/4K3 w - - 3 7");
  // Sets up a live en-passant square, so that the null move has something to clear and undo
  // something to bring back.
  play(*b, make_move(E2, E4));
  ASSERT_EQ(b->st->ep_square, E3);
  const GameState before = *b->st;
  const Placement placement(*b);

  play(*b, 0);
  EXPECT_EQ(b->st->ep_square, NO_SQUARE);
  EXPECT_EQ(b->st->rule50, before.rule50 + 1);
  EXPECT_EQ(b->turn, WHITE);
  EXPECT_EQ(b->move_number, placement.move_number + 1);
  // Just the side to move changes the key. The en-passant square was cleared as well, so it is not
  // part of the key, and a second null move brings back the very same keys.
  EXPECT_EQ(b->st->key, before.key ^ turn_key);
  EXPECT_EQ(b->st->pawn_key, before.pawn_key ^ turn_key);
  EXPECT_EQ(b->st->last_move, 0);
  EXPECT_EQ(incremental_difference(*b), "");
  EXPECT_EQ(fresh_difference(*b), "");

  play(*b, 0);
  EXPECT_EQ(b->st->key, before.key);
  EXPECT_EQ(b->st->pawn_key, before.pawn_key);
  EXPECT_EQ(b->turn, BLACK);

  undo(*b);
  undo(*b);
  EXPECT_TRUE(Placement(*b) == placement);
  EXPECT_EQ(state_difference(*b->st, before), "");
}

TEST(PlayUndo, MoveNumberAndHalfMoveClock) {
  auto b = board_from(START_FEN);
  play(*b, make_move(E2, E4));
  EXPECT_EQ(b->move_number, 1);
  play(*b, make_move(E7, E5));
  EXPECT_EQ(b->move_number, 2);
  play(*b, make_move(G1, F3));
  EXPECT_EQ(b->move_number, 2);
  EXPECT_EQ(b->st->rule50, 1);
  play(*b, make_move(B8, C6));
  EXPECT_EQ(b->st->rule50, 2);
  EXPECT_EQ(b->move_number, 3);
  EXPECT_EQ(get_fen(*b), "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  // Three of the four moves are taken back, which leaves the position after e2e4: still move 1,
  // with the clock at 0 from the pawn move.
  undo(*b);
  undo(*b);
  undo(*b);
  EXPECT_EQ(b->move_number, 1);
  EXPECT_EQ(b->st->rule50, 0);
}

// A quiet move of the side to move: its king's knight hops out or back.
void shuffle_knight(Board& b) {
  // Expects the king's knight on its home square or on f3 or f6. White out, Black out, White back,
  // Black back: the placement repeats every four calls, which the repetition and long-game tests
  // below build on.
  const Square home = b.turn == WHITE ? G1 : G8, out = b.turn == WHITE ? F3 : F6;
  play(b, b.piece_on[home] == KNIGHT ? make_move(home, out) : make_move(out, home));
}

TEST(TrimHistory, LeavesAShortStackAlone) {
  auto b = board_from(START_FEN);
  // 400 states above the bottom are still short enough to be left alone; the next test shows a
  // stack of 621 being cut.
  for (int ply = 0; ply < 400; ++ply) shuffle_knight(*b);
  GameState* const top = b->st;
  trim_history(*b);
  EXPECT_EQ(b->st, top);
  EXPECT_EQ(b->root_st, b->states);
}

TEST(TrimHistory, KeepsWhatTheFiftyMoveCounterCanReach) {
  struct Case {
    int plies_before_pawn_move;  // 0: no pawn move at all
    int quiet_plies;
    int kept_below_top;
  };
  // From 100 quiet plies on the game is drawn whatever came before.
  const Case cases[] = {{600, 20, 20}, {600, 99, 99}, {600, 100, 100}, {0, 700, 100}};
  for (const Case& c : cases) {
    auto b = board_from(START_FEN);
    for (int ply = 0; ply < c.plies_before_pawn_move; ++ply) shuffle_knight(*b);
    if (c.plies_before_pawn_move) play(*b, b->turn == WHITE ? make_move(A2, A3) : make_move(A7, A6));
    for (int ply = 0; ply < c.quiet_plies; ++ply) shuffle_knight(*b);
    ASSERT_EQ(b->st->rule50, c.quiet_plies);

    std::vector<uint64_t> recent_keys;
    // Takes the kept states and the top one, oldest first, so 20 below the top give 21 keys. They
    // are copied out because trim_history moves the states.
    for (const GameState* st = b->st - c.kept_below_top; st <= b->st; ++st) recent_keys.push_back(st->key);
    const GameState top = *b->st;
    const Placement placement(*b);
    trim_history(*b);

    EXPECT_EQ(b->st - b->states, c.kept_below_top) << c.quiet_plies;
    EXPECT_EQ(b->root_st, b->states);
    EXPECT_EQ(state_difference(*b->st, top), "");
    EXPECT_EQ(b->st->last_move, top.last_move);
    // The kept states must lie at the bottom in their old order, or looking back for a repetition
    // would compare the wrong plies.
    for (int i = 0; i <= c.kept_below_top; ++i) EXPECT_EQ(b->states[i].key, recent_keys[i]) << i;
    EXPECT_EQ(b->move_number, placement.move_number);
    EXPECT_EQ(fresh_difference(*b), "");
  }
}

TEST(TrimHistory, GamesOfAnyLengthFitTheStack) {
  auto b = board_from(START_FEN);
  for (int ply = 0; ply < 5000; ++ply) {
    shuffle_knight(*b);
    trim_history(*b);
    // Checked after each ply, so the game leaves more than half of the stack free however long it
    // lasts.
    ASSERT_LT(b->st - b->states, STATE_STACK_SIZE / 2);
  }
  // 5000 plies are 1250 full rounds of four, so the knights are home again. Black has moved 2500
  // times, which makes it move 2501, and the clock is not capped at 100.
  EXPECT_EQ(get_fen(*b), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 5000 2501");
  EXPECT_EQ(incremental_difference(*b), "");
  // Moves can still be taken back as far as the trimmed stack reaches.
  while (b->st != b->states) undo(*b);
  EXPECT_EQ(incremental_difference(*b), "");
  EXPECT_EQ(fresh_difference(*b), "");
}

// Each searcher searches a copy of the game's position: the copy must see
// the same repetitions, before and after the root, as the original.
TEST(CopyPosition, KeepsWhatRepetitionDetectionNeeds) {
  auto original = board_from(START_FEN);
  auto copy = std::make_unique<Board>();
  for (int ply = 0; ply < 40; ++ply) {
    shuffle_knight(*original);
    // Marks the current position as the root, as before a search, so that is_draw can tell
    // repetitions in the game from those inside the search.
    original->root_st = original->st;
    copy_position(*copy, *original);
    EXPECT_EQ(get_fen(*copy), get_fen(*original)) << ply;
    EXPECT_EQ(state_difference(*copy->st, *original->st), "") << ply;
    EXPECT_EQ(fresh_difference(*copy), "") << ply;
    // From the third time on the start position (and each knight square)
    // is drawn at the root already; four plies on, inside the search, always.
    EXPECT_EQ(is_draw(*copy), is_draw(*original)) << ply;
    // Four plies bring the root position back, so both boards must now see a repetition. They are
    // moved in step, the original on its full history and the copy on what was carried over.
    for (int i = 0; i < 4; ++i) {
      shuffle_knight(*original);
      shuffle_knight(*copy);
      EXPECT_EQ(is_draw(*copy), is_draw(*original)) << ply << " " << i;
    }
    EXPECT_TRUE(is_draw(*copy)) << ply;
    // The original returns to the root for the next round. The copy needs no undo, since
    // copy_position overwrites it.
    for (int i = 0; i < 4; ++i) undo(*original);
  }
  EXPECT_TRUE(is_draw(*original));
}

// A searcher's copy castles and writes castling as the game does.
TEST(CopyPosition, CarriesChess960Castling) {
  auto original = board_from("2rk1r2/pppbqppp/2n2n2/4p3/4P3/2N2N2/PPPBQPPP/2RK1R2 w KQkq - 0 1", true);
  // The copy starts as a standard board on purpose: the chess960 flag and the rooks' squares must
  // come from copy_position.
  auto copy = board_from(START_FEN);
  copy_position(*copy, *original);
  EXPECT_TRUE(copy->chess960);
  const Move castling = make_move(D1, C1, CASTLING);
  EXPECT_EQ(move_to_text(*copy, castling), "d1c1");
  play(*copy, castling);
  // The king stands on c1, where the rook was, and the rook on d1. This comes out right just when
  // the copy knows which rook belongs to the right.
  EXPECT_EQ(get_fen(*copy), "2rk1r2/pppbqppp/2n2n2/4p3/4P3/2N2N2/PPPBQPPP/2KR1R2 b kq - 1 1");
  EXPECT_EQ(fresh_difference(*copy), "");
}

}  // namespace
