// The position command and move text, driven in-process.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_checks.h"
#include "front/long_game.h"
#include "engine/engine.h"
#include "front/position.h"
#include "movegen/movegen.h"

namespace {

using board_checks::board_from;
using board_checks::fresh_difference;
using board_checks::incremental_difference;

// Runs "position <args>" on the engine and returns what it printed.
std::string position(Engine& engine, const std::string& args, bool chess960 = false) {
  // The mode is set anew on each call, so a call without the flag also turns Chess960 off on an
  // engine that had it on. It has to come before the command, since both the castling rights of
  // the FEN and the castling words are read under that mode.
  engine.configure({.chess960 = chess960});
  std::istringstream words(args);
  // Capturing starts after configure, so nothing printed there could end up in the result.
  // GetCapturedStdout must end the capture before the next one starts, because gtest allows one
  // stdout capture at a time.
  testing::internal::CaptureStdout();
  position_command(engine, words);
  return testing::internal::GetCapturedStdout();
}

// The tests take the address of position() once and keep reading through it after further
// commands. They rely on the Board staying at one address inside the engine, and on the engine
// outliving that pointer.
std::unique_ptr<Engine> engine_at(const std::string& fen) {
  auto engine = std::make_unique<Engine>();
  engine->set_position(fen);
  return engine;
}

bool is_one_info_line(const std::string& out) {
  // Searching backwards from index 0 can match at the very start and nowhere else. The first
  // newline must also be the last character, so two lines, a line without its newline and empty
  // output all give false.
  return out.rfind("info string ", 0) == 0 && out.find('\n') == out.size() - 1;
}

// Writes moves that are mostly illegal in the position at hand: the board is the start position
// throughout, yet promotions, castling and en passant come out right. The text therefore follows
// from the squares, the kind and the promotion piece held in the move, not from a search of the
// legal moves.
TEST(MoveText, Writing) {
  struct Case {
    Move move;
    const char* text;
  };
  // A promotion adds a lower-case piece letter for White and Black alike. Castling is written as
  // the king's two squares, and move 0, which the reading tests use for "no move", comes out as
  // a1a1.
  const Case cases[] = {
      {make_move(E2, E4), "e2e4"},
      {make_move(E7, E8, PROMOTION, QUEEN), "e7e8q"},
      {make_move(B2, A1, PROMOTION, KNIGHT), "b2a1n"},
      {make_move(G7, G8, PROMOTION, ROOK), "g7g8r"},
      {make_move(C2, C1, PROMOTION, BISHOP), "c2c1b"},
      {make_move(E1, G1, CASTLING), "e1g1"},
      {make_move(E8, C8, CASTLING), "e8c8"},
      {make_move(E5, D6, EN_PASSANT), "e5d6"},
      {make_move(H8, A1), "h8a1"},
      {0, "a1a1"},
  };
  const auto b = board_from(START_FEN);
  for (const Case& c : cases) EXPECT_EQ(move_to_text(*b, c.move), c.text);
  EXPECT_EQ(square_to_text(A1), "a1");
  EXPECT_EQ(square_to_text(H8), "h8");
  EXPECT_EQ(square_to_text(E4), "e4");
}

// Reading has to return the full move with its kind, which the word itself does not carry, so the
// position decides. The word e5d6 is EN_PASSANT where d6 is the en-passant square and an ordinary
// capture where a black pawn stands on d6; e1g1 is castling with the king on e1 and its rights
// intact, and 0 in the start position.
TEST(MoveText, ReadingNamesALegalMoveOrNothing) {
  const char* castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* black_castling = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const char* en_passant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2";
  const char* no_en_passant = "4k3/8/3p4/4P3/8/8/8/4K3 w - - 0 2";
  const char* promotion = "4k3/P7/8/8/8/8/8/4K3 w - - 0 1";
  struct Case {
    const char* fen;
    const char* word;
    Move expected;
  };
  // The promotion letter may be upper or lower case, but the squares may not: a7a8Q is read and
  // E2E4 is not. The letter must be there exactly when the move promotes, so a7a8 and e2e4q both
  // give 0, as does any text left over after a complete move.
  const Case cases[] = {
      {START_FEN, "e2e4", make_move(E2, E4)},
      {START_FEN, "g1f3", make_move(G1, F3)},
      {castling, "e1g1", make_move(E1, G1, CASTLING)},
      {castling, "e1c1", make_move(E1, C1, CASTLING)},
      {castling, "e1f1", make_move(E1, F1)},
      {black_castling, "e8g8", make_move(E8, G8, CASTLING)},
      {black_castling, "e8c8", make_move(E8, C8, CASTLING)},
      {en_passant, "e5d6", make_move(E5, D6, EN_PASSANT)},
      {no_en_passant, "e5d6", make_move(E5, D6)},
      {promotion, "a7a8q", make_move(A7, A8, PROMOTION, QUEEN)},
      {promotion, "a7a8n", make_move(A7, A8, PROMOTION, KNIGHT)},
      {promotion, "a7a8r", make_move(A7, A8, PROMOTION, ROOK)},
      {promotion, "a7a8b", make_move(A7, A8, PROMOTION, BISHOP)},
      {promotion, "a7a8Q", make_move(A7, A8, PROMOTION, QUEEN)},
      {promotion, "a7a8N", make_move(A7, A8, PROMOTION, KNIGHT)},
      // Not legal here, or not a move at all.
      {START_FEN, "e2e5", 0},
      {START_FEN, "e7e5", 0},
      {START_FEN, "d1d3", 0},
      {START_FEN, "e1g1", 0},
      {START_FEN, "E2E4", 0},
      {START_FEN, "e2e4q", 0},
      {START_FEN, "e2e4e", 0},
      {START_FEN, "", 0},
      {START_FEN, "e2", 0},
      {START_FEN, "e2e", 0},
      {START_FEN, "i2i4", 0},
      {START_FEN, "e0e1", 0},
      {START_FEN, "e2e9", 0},
      {START_FEN, "0000", 0},
      {START_FEN, "a1a1", 0},
      {START_FEN, "e2e4extra", 0},
      {castling, "h1g1q", 0},
      {no_en_passant, "e5e6", make_move(E5, E6)},
      {promotion, "a7a8", 0},
      {promotion, "a7a8k", 0},
      {promotion, "a7a8p", 0},
      {promotion, "a7a8x", 0},
      {promotion, "a7a8qq", 0},
  };
  for (const Case& c : cases) {
    auto b = board_from(c.fen);
    EXPECT_EQ(move_from_text(*b, c.word), c.expected) << c.fen << " word \"" << c.word << '"';
  }
}

// Castling positions of Chess960: both wings open, the king landing on its
// rook's square or not moving at all.
constexpr const char* BOTH_WINGS = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// Queen side the king goes to c1, its rook's square; king side its rook stays on f1.
constexpr const char* KING_ONTO_ROOK = "2rk1r2/pppppppp/8/8/8/8/PPPPPPPP/2RK1R2 w KQkq - 0 1";
// Queen side White's king stays on c1, king side Black's on g8.
constexpr const char* KING_STAYS = "1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1RK4R w KQkq - 0 1";
// Here the king's castling destination c8 is also one ordinary step away. The squares b8 and c8
// thus belong to two legal moves that differ in kind alone: b8a8 names the castling and b8c8 the
// step.
constexpr const char* KING_ON_B = "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R b KQkq - 0 1";

// With Chess960 on, castling is read and written as the king taking its own
// rook, and the king's destination names no castling.
TEST(MoveText, Chess960CastlingIsTheKingTakingItsRook) {
  // The move itself stores the king's destination in both modes, and just the text changes: e1h1
  // stands for a move from E1 to G1. Where the king stays put, from and to are equal, as in C1 to
  // C1, so such a move can be told from no move by its kind and not by its squares.
  struct Case {
    const char* fen;
    const char* word;
    Move expected;
  };
  const Case cases[] = {
      {BOTH_WINGS, "e1h1", make_move(E1, G1, CASTLING)},
      {BOTH_WINGS, "e1a1", make_move(E1, C1, CASTLING)},
      {BOTH_WINGS, "e1f1", make_move(E1, F1)},
      {KING_ONTO_ROOK, "d1c1", make_move(D1, C1, CASTLING)},
      {KING_ONTO_ROOK, "d1f1", make_move(D1, G1, CASTLING)},
      {KING_ONTO_ROOK, "d1e1", make_move(D1, E1)},
      {KING_STAYS, "c1b1", make_move(C1, C1, CASTLING)},
      {KING_STAYS, "c1h1", make_move(C1, G1, CASTLING)},
      {KING_STAYS, "c1d1", make_move(C1, D1)},
      {KING_ON_B, "b8a8", make_move(B8, C8, CASTLING)},
      {KING_ON_B, "b8h8", make_move(B8, G8, CASTLING)},
      // The king's destination is no castling text here, nor a king's move.
      {BOTH_WINGS, "e1g1", 0},
      {BOTH_WINGS, "e1c1", 0},
      {KING_ONTO_ROOK, "d1g1", 0},
      {KING_STAYS, "c1c1", 0},
      {KING_STAYS, "c1g1", 0},
      {KING_ON_B, "b8c8", make_move(B8, C8)},
      {KING_ON_B, "b8g8", 0},
  };
  for (const Case& c : cases) {
    // The flag makes board_from read the rights under Chess960 rules. Without it the kings on d1,
    // c1 and b8 would have no castling to name.
    auto b = board_from(c.fen, true);
    EXPECT_EQ(move_from_text(*b, c.word), c.expected) << c.fen << " word " << c.word;
    // An expected 0 marks a refused word, which has no move to write back. The other cases are
    // checked in both directions.
    if (c.expected) {
      EXPECT_EQ(move_to_text(*b, c.expected), c.word) << c.fen;
    }
  }
  // Without Chess960 the same moves of the standard position keep their old text.
  auto standard = board_from(BOTH_WINGS);
  // The two notations do not mix: with the mode off, the king taking its own rook is no move, even
  // though that castling is legal here under the name e1g1.
  EXPECT_EQ(move_from_text(*standard, "e1h1"), 0);
  EXPECT_EQ(move_to_text(*standard, make_move(E1, G1, CASTLING)), "e1g1");
}

// Every legal move's text reads back as that move.
TEST(MoveText, EveryLegalMoveReadsBack) {
  // Together these positions cover castling on both wings, promotions with and without capture, en
  // passant, and a list of 218 moves. A text shared by two legal moves would show up here, since
  // reading could return just one of them.
  for (const char* fen : {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2",
                          "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1"}) {
    auto b = board_from(fen);
    Move list[MAX_MOVES];
    // The end of the list comes from generating again at each step, which refills the same array.
    // This works because the board does not change in the loop, so the moves come out in the same
    // order each time.
    for (Move* m = list; m != gen_moves(*b, list); ++m)
      EXPECT_EQ(move_from_text(*b, move_to_text(*b, *m)), *m) << fen << ' ' << move_to_text(*b, *m);
  }
  // The Chess960 positions need boards of their own with the flag set. KING_ON_B matters most, as
  // its step to c8 and its castling share both squares and would collide if castling were written
  // by the king's destination.
  for (const char* fen : {BOTH_WINGS, KING_ONTO_ROOK, KING_STAYS, KING_ON_B}) {
    auto b = board_from(fen, true);
    Move list[MAX_MOVES];
    for (Move* m = list; m != gen_moves(*b, list); ++m)
      EXPECT_EQ(move_from_text(*b, move_to_text(*b, *m)), *m) << fen << ' ' << move_to_text(*b, *m);
  }
}

// The engine begins on a different position with Black to move, so a command that did nothing
// would fail. An empty move list, with or without the word moves and with extra spaces, is
// accepted silently and leaves the state pointer at the bottom of its stack.
TEST(PositionCommand, StartPosition) {
  for (const char* args : {"startpos", "startpos moves", "startpos moves ", "  startpos   moves  "}) {
    const auto engine = engine_at("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    const Board* const b = &engine->position();
    EXPECT_EQ(position(*engine, args), "") << args;
    EXPECT_EQ(get_fen(*b), START_FEN) << args;
    EXPECT_EQ(b->st, b->states);
  }
}

TEST(PositionCommand, MovesArePlayedInOrder) {
  const auto engine = engine_at(START_FEN);
  const Board* const b = &engine->position();
  EXPECT_EQ(position(*engine, "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1"), "");
  EXPECT_EQ(get_fen(*b), "r1bqkb1r/pppp1ppp/2n2n2/1B2p3/4P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4");
  // Each move pushes one state, so seven plies put st seven entries above the base. The clock in
  // the FEN reads 5 because the two pawn moves reset it and five quiet moves follow.
  EXPECT_EQ(b->st - b->states, 7);
  EXPECT_EQ(incremental_difference(*b), "");
}

TEST(PositionCommand, Chess960GamesCastleAsTheKingTakingItsRook) {
  struct Case {
    const char* args;
    const char* fen_after;
    const char* rejected;
  };
  // The third field is the word at which the list must stop, or empty if all of it is played.
  // Rights may be given by rook file, as in GAha, but get_fen writes them back as KQkq letters. In
  // the last case the rook goes from g1 to h1 and White keeps Q alone: a rook standing on a corner
  // does not bring a lost right back.
  const Case cases[] = {
      {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1",
       "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4", ""},
      {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
       "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "e1g1"},
      // Queen side the king takes its rook's square; king side Black's rook stays.
      {"fen 2rk1r2/pppppppp/8/8/8/8/PPPPPPPP/2RK1R2 w KQkq - 0 1 moves d1c1 d8f8",
       "2r2rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR1R2 w - - 2 2", ""},
      // Queen side White's king stays; king side Black's does.
      {"fen 1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1RK4R w KQkq - 0 1 moves c1b1 g8h8",
       "1r3rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR3R w - - 2 2", ""},
      // Black's king on b8, White's on f1: White's king and rook swap squares at
      // once; Black's path is full.
      {"fen rkqnbbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN w GAha - 0 1 moves f1g1 b8a8",
       "rkqnbbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQRKN b kq - 1 1", "b8a8"},
      // A rook that leaves its square takes its right along.
      {"fen rkqnbbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN w GAha - 0 1 moves h1g3 g8f6 g1h1",
       "rkqnbb1r/pppppppp/5n2/8/8/6N1/PPPPPPPP/RBBNQK1R b Qkq - 3 2", ""},
  };
  for (const Case& c : cases) {
    const auto engine = engine_at(START_FEN);
    const Board* const b = &engine->position();
    const std::string out = position(*engine, c.args, true);
    // An empty string here means that the whole list was legal, so the command must print nothing.
    // Otherwise the one line printed has to name the refused word, and the board must show the
    // moves before it.
    if (*c.rejected) {
      EXPECT_TRUE(is_one_info_line(out)) << c.args << ": " << out;
      EXPECT_NE(out.find(c.rejected), std::string::npos) << c.args << ": " << out;
    } else {
      EXPECT_EQ(out, "") << c.args;
    }
    EXPECT_EQ(get_fen(*b), c.fen_after) << c.args;
    EXPECT_TRUE(b->chess960) << c.args;
    EXPECT_EQ(incremental_difference(*b), "") << c.args;
    EXPECT_EQ(fresh_difference(*b), "") << c.args;
  }
  // Standard chess keeps no right of these kings and rooks.
  const auto engine = engine_at(START_FEN);
  const Board* const b = &engine->position();
  // The king's step would cost White its rights in either mode. The missing kq in the result is
  // what shows that Black's rights were dropped when the FEN was read.
  EXPECT_EQ(position(*engine, "fen 2rk1r2/pppppppp/8/8/8/8/PPPPPPPP/2RK1R2 w KQkq - 0 1 moves d1e1"), "");
  EXPECT_EQ(get_fen(*b), "2rk1r2/pppppppp/8/8/8/8/PPPPPPPP/2R1KR2 b - - 1 1");
  // The same FEN with d1c1 is castling under Chess960. With the mode off it is a king moving onto
  // its own rook, so the word is refused.
  EXPECT_TRUE(is_one_info_line(position(*engine, "fen 2rk1r2/pppppppp/8/8/8/8/PPPPPPPP/2RK1R2 w KQkq - 0 1 moves d1c1")));
  EXPECT_FALSE(b->chess960);
}

TEST(PositionCommand, TheWordAfterStartposIsSkippedUnread) {
  const auto engine = engine_at(START_FEN);
  const Board* const b = &engine->position();
  // The second word is taken to be "moves" without a look at it. So e2e4 is swallowed, and d2d4 is
  // played as White's first move.
  EXPECT_EQ(position(*engine, "startpos e2e4 d2d4"), "");
  EXPECT_EQ(get_fen(*b), "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1");
}

TEST(PositionCommand, FenWithAndWithoutMoves) {
  const auto engine = engine_at(START_FEN);
  const Board* const b = &engine->position();
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 3 17";
  EXPECT_EQ(position(*engine, std::string("fen ") + fen), "");
  EXPECT_EQ(get_fen(*b), fen);
  EXPECT_EQ(b->st, b->states);

  // The two counters may be left out; they then start at 0 and 1, as the FEN read back shows.
  EXPECT_EQ(position(*engine, "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"), "");
  EXPECT_EQ(get_fen(*b), "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");

  // The word moves may follow the four fields directly and must not be taken for a counter. Both
  // plies are pawn moves, so the clock stays 0, and Black's reply raises the move number from 1 to
  // 2.
  EXPECT_EQ(position(*engine, "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - moves e2e4 d6d5"), "");
  EXPECT_EQ(get_fen(*b), "8/2p5/8/KP1p3r/1R2Pp1k/8/6P1/8 w - - 0 2");

  // The capital N gives a white knight, as a lower-case letter would. The promotion resets the
  // clock and the king's reply makes it 1.
  EXPECT_EQ(position(*engine, "fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8N e8e7"), "");
  EXPECT_EQ(get_fen(*b), "N7/4k3/8/8/8/8/8/4K3 w - - 1 2");
}

TEST(PositionCommand, OtherFirstWordsAreRefusedAndLeaveTheBoardAlone) {
  const auto engine = engine_at(START_FEN);
  const Board* const b = &engine->position();
  position(*engine, "startpos moves e2e4");
  const std::string before = get_fen(*b);
  // The first word is matched with its case, so Startpos and FEN are refused like any other word.
  // The move e7e5 would be legal in the kept position, which shows that a list without startpos or
  // fen in front does not continue the current game.
  for (const char* args : {"", "   ", "start", "Startpos", "FEN 8/8/8/8/8/8/8/Kk6 w", "moves e7e5"}) {
    const std::string out = position(*engine, args);
    EXPECT_TRUE(is_one_info_line(out)) << '"' << args << "\": " << out;
    EXPECT_NE(out.find("position needs startpos or fen"), std::string::npos) << out;
    EXPECT_EQ(get_fen(*b), before) << '"' << args << '"';
    EXPECT_EQ(b->st - b->states, 1);
  }
}

// The legal moves before the bad word stand and the words after it are not tried. In the first
// case e2e4 and e7e6 are played, e1e3 stops the list, and d2d4 stays unplayed although White could
// make it.
TEST(PositionCommand, StopsAtTheFirstWordThatIsNoLegalMove) {
  struct Case {
    const char* args;
    const char* fen_after;
    const char* rejected;
  };
  // In the last case the capture b5c6 takes the pawns off both b5 and c5 at once. That opens the
  // fifth rank between the rook on h5 and the king on a5, which looking at one pinned piece at a
  // time would miss.
  const Case cases[] = {
      {"startpos moves e2e4 e7e6 e1e3 d2d4", "rnbqkbnr/pppp1ppp/4p3/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e1e3"},
      {"startpos moves e2e4 e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "e2e4"},
      {"startpos moves e2e4 e7e5 e1g1", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e1g1"},
      {"startpos moves xyz e2e4", START_FEN, "xyz"},
      {"startpos moves e2e4 e7e5 e4e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4e5"},
      // A pinned piece, a move into check; a king taking a checking rook is fine.
      {"fen 4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1 moves e2c3", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3"},
      {"fen 4k3/4r3/8/8/8/8/8/3K4 w - - 0 1 moves d1e1", "4k3/4r3/8/8/8/8/8/3K4 w - - 0 1", "d1e1"},
      {"fen 4k3/8/8/8/8/8/8/3RK3 w - - 0 1 moves d1d8 e8d8 e1e2", "3k4/8/8/8/8/8/4K3/8 b - - 1 2", ""},
      // En passant that would leave the king to the rook on the rank.
      {"fen 8/8/8/KPp4r/8/8/8/7k w - c6 0 2 moves b5c6", "8/8/8/KPp4r/8/8/8/7k w - c6 0 2", "b5c6"},
  };
  for (const Case& c : cases) {
    const auto engine = engine_at(START_FEN);
    const Board* const b = &engine->position();
    const std::string out = position(*engine, c.args);
    if (*c.rejected) {
      EXPECT_TRUE(is_one_info_line(out)) << c.args << ": " << out;
      EXPECT_NE(out.find(c.rejected), std::string::npos) << c.args << ": " << out;
    }
    if (std::string(c.fen_after) != get_fen(*b)) ADD_FAILURE() << c.args << " gave " << get_fen(*b);
    EXPECT_EQ(incremental_difference(*b), "") << c.args;
    EXPECT_EQ(fresh_difference(*b), "") << c.args;
  }
}

// A position that cannot be played safely is refused with one line, and the
// Board keeps the position it had.
TEST(PositionCommand, RefusesPositionsThatCannotBePlayed) {
  struct Case {
    const char* why;
    const char* fen;
  };
  // The piece counts are judged against the pawns: each piece beyond the starting set must have
  // cost a pawn. Two queens beside eight pawns are therefore too many, and so are three knights
  // beside eight. The last case has eight queens, eight knights and a king, which makes 17.
  const Case cases[] = {
      {"no text", ""},
      {"a ninth file", "4k3/8/8/8/8/8/8/4K3p w - - 0 1"},
      {"a ninth rank", "4k3/8/8/8/8/8/8/4K3/8 w - - 0 1"},
      {"a rank of nine squares", "4k3/9/8/8/8/8/8/4K3 w - - 0 1"},
      {"x to move", "4k3/8/8/8/8/8/8/4K3 x - - 0 1"},
      {"no king at all", "8/8/8/8/8/8/8/8 w - - 0 1"},
      {"no black king", "8/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"no white king", "4k3/8/8/8/8/8/8/8 b - - 0 1"},
      {"two white kings", "4k3/8/8/8/8/8/8/K3K3 w - - 0 1"},
      {"two black kings", "k3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"a white pawn on the last rank", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"a black pawn on the first rank", "4k3/8/8/8/8/8/8/p3K3 w - - 0 1"},
      {"a white pawn on the first rank", "4k3/8/8/8/8/8/8/P3K3 b - - 0 1"},
      {"the side not to move is in check", "4k3/8/8/8/8/8/8/4RK2 w - - 0 1"},
      {"the side not to move is in check by a pawn", "4k3/8/8/8/8/8/5p2/4K3 b - - 0 1"},
      {"the kings stand side by side", "8/8/8/8/8/8/8/Kk6 w - - 0 1"},
      {"the kings stand diagonally next to each other", "8/8/8/3k4/4K3/8/8/8 b - - 0 1"},
      {"nine pawns", "4k3/8/8/8/P7/8/PPPPPPPP/4K3 w - - 0 1"},
      {"a promoted queen with all eight pawns", "4k3/8/8/8/8/QQ6/PPPPPPPP/4K3 w - - 0 1"},
      {"three knights with all eight black pawns", "4k3/pppppppp/8/8/8/8/8/nnn1K3 w - - 0 1"},
      {"seventeen pieces", "4k3/8/8/8/8/QQQQQQQQ/NNNNNNNN/4K3 w - - 0 1"},
  };
  for (const Case& c : cases) {
    const auto engine = engine_at(START_FEN);
    const Board* const b = &engine->position();
    // Two moves come first, so that the position to be kept differs from the start position and
    // has two states on its stack. A refusal that reset the board would be noticed.
    position(*engine, "startpos moves e2e4 c7c5");
    // g1f3 is legal in the kept position. If the command went on to the move list after refusing
    // the FEN, the knight would move and the comparison below would fail. An illegal move would
    // instead add a second line.
    const std::string out = position(*engine, std::string("fen ") + c.fen + " moves g1f3");
    EXPECT_TRUE(is_one_info_line(out)) << c.why << ": \"" << out << '"';
    EXPECT_EQ(get_fen(*b), "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2") << c.why;
    EXPECT_EQ(b->st - b->states, 2) << c.why;
    EXPECT_EQ(incremental_difference(*b), "") << c.why;
  }
}

TEST(PositionCommand, AcceptsUnusualButPlayablePositions) {
  // Nine queens pass because the side has no pawns left: one queen from the start and eight
  // promotions. Being in check is allowed for the side to move, whereas the refusals above concern
  // the side that has just moved.
  const char* fens[] = {
      "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1",  // nine queens, no pawns
      "8/8/8/8/8/8/8/K1k5 w - - 0 1",                          // kings two files apart
      "4k3/8/8/8/8/8/8/4K2r w - - 0 1",                        // the side to move in check
      "4k3/8/8/8/7b/8/8/4K2r w - - 0 1",                       // in double check
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
      "4k3/8/8/8/8/8/8/RNBQKBNR w - - 0 1",
  };
  for (const char* fen : fens) {
    const auto engine = engine_at(START_FEN);
    const Board* const b = &engine->position();
    EXPECT_EQ(position(*engine, std::string("fen ") + fen), "") << fen;
    EXPECT_EQ(get_fen(*b), fen);
  }
}

// The 218 moves must fit into the move list with no entry lost. At depth 2 there are 99 leaves,
// fewer than the first moves, so at least 119 of these leave Black without a legal reply.
TEST(PositionCommand, TheMostMovesALegalPositionHas) {
  const auto engine = engine_at(START_FEN);
  position(*engine, "fen R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
  EXPECT_EQ(engine->perft(1, {}).leaves, 218u);
  EXPECT_EQ(engine->perft(2, {}).leaves, 99u);
}

TEST(PositionCommand, RepairsFenThatDoesNotMatchThePlacement) {
  const auto engine = engine_at(START_FEN);
  const Board* const b = &engine->position();
  // Rights whose rook is gone, and an en-passant square no push can have made.
  position(*engine, "fen r3k3/8/8/8/4p3/8/8/4K2R b KQkq e3 0 1");
  // White has a rook on h1 alone and Black one on a8 alone, so KQkq shrinks to Kq. The square e3
  // goes because a white double push would have left a white pawn on e4, where a black one stands.
  EXPECT_EQ(get_fen(*b), "r3k3/8/8/8/4p3/8/8/4K2R b Kq - 0 1");
  Move list[MAX_MOVES];
  // The FEN could look right while the generator still used the dropped square, so the black
  // pawn's moves are checked as well.
  for (Move* m = list; m != gen_moves(*b, list); ++m) EXPECT_NE(move_kind(*m), EN_PASSANT);
}

TEST(PositionCommand, AGameOfTwoThousandPlies) {
  const long_game::Game game = long_game::random_walk(2000);
  ASSERT_EQ(game.moves.size(), 2000u);
  // The reference board is set up from the final FEN and has no game behind it. Its count is what
  // the engine must reach after playing all 2000 plies, so leftovers of the long history would
  // show as a different number.
  auto reference = board_from(game.final_fen);
  const uint64_t expected = perft(*reference, 2).leaves;

  const auto engine = engine_at(START_FEN);
  const Board* const b = &engine->position();
  EXPECT_EQ(position(*engine, "startpos moves " + long_game::joined(game.moves)), "");
  EXPECT_EQ(get_fen(*b), game.final_fen);
  // The stack must not fill up with the game's length. Staying below half after 2000 plies leaves
  // the other half for moves made from this position, such as those of the perft below.
  EXPECT_LT(b->st - b->states, STATE_STACK_SIZE / 2);
  EXPECT_EQ(incremental_difference(*b), "");
  EXPECT_EQ(fresh_difference(*b), "");
  EXPECT_EQ(engine->perft(2, {}).leaves, expected);
}

TEST(PositionCommand, TwoThousandPliesOfRepetition) {
  const auto engine = engine_at(START_FEN);
  const Board* const b = &engine->position();
  EXPECT_EQ(position(*engine, "startpos moves " + long_game::joined(long_game::knight_shuffle(2000).moves)), "");
  // The knights end on their home squares, so the placement is that of the start. The clock has
  // counted all 2000 plies without a cap, and the move number is 2000 / 2 + 1 = 1001.
  EXPECT_EQ(get_fen(*b), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 2000 1001");
  EXPECT_LT(b->st - b->states, STATE_STACK_SIZE / 2);
  // 8902 is the count of the start position at depth 3. Neither the repetitions nor a clock far
  // above 100 may cut the move tree short.
  EXPECT_EQ(engine->perft(3, {}).leaves, 8902u);
}

}  // namespace
