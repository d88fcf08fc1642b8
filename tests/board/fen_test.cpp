// Reading FEN text into a Board, and writing the Board back as FEN and as a diagram.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>

#include "board/board_checks.h"

namespace {

using board_checks::board_from;
using board_checks::WELL_KNOWN_FENS;
using board_checks::fresh_difference;
using board_checks::incremental_difference;

// Checks that FEN text becomes the right Board, that a Board is written back as the right text,
// and that the printed diagram matches. Most tests read a text through board_from() or set_fen(),
// compare get_fen() with the expected text, and then let incremental_difference() recompute keys
// and sums from the placement. The lenient set_fen() repairs or drops what it cannot use, while
// set_playable_fen() refuses with a reason and leaves the target Board alone. Each test builds its
// own boards; fresh_difference() alone reuses a static one, so it must not run on two threads at
// once.
Bitboard squares(std::initializer_list<Square> list) {
  Bitboard b = 0;
  for (Square s : list) b |= bit(s);
  return b;
}

TEST(FenReading, StartPosition) {
  auto b = board_from(START_FEN);
  const GameState& st = *b->st;
  // The material key is one 4-bit counter for each type and colour, at digit 2 * type + colour.
  // From the right: 8 and 8 pawns, then 2 and 2 for knights, bishops and rooks, then 1 and 1 for
  // queens and kings.
  EXPECT_EQ(st.material_key, 0x111122222288u);
  // The key covers placement and side to move. incremental_difference() rebuilds it from those
  // alone, so castling rights and the en-passant square are not part of it.
  EXPECT_EQ(st.key, 0xfd20aabc892a940cu);
  EXPECT_EQ(st.pawn_key, 0xaa41abb51e3824d3u);
  // One bit for each right, in the order K, Q, k, q: 1 + 2 + 4 + 8.
  EXPECT_EQ(st.crights, 15);
  EXPECT_EQ(st.ep_square, NO_SQUARE);
  EXPECT_EQ(st.rule50, 0);
  EXPECT_EQ(b->move_number, 1);
  EXPECT_EQ(b->turn, WHITE);
  EXPECT_EQ(st.checkers, 0u);
  EXPECT_EQ(st.pinned, 0u);
  EXPECT_EQ(st.dcheckers, 0u);
  // These are the squares Black attacks, Black being the side not to move. Squares holding Black's
  // own guarded pieces count, so the whole seventh rank is in; a8 and h8 are missing because
  // nothing guards the corner rooks.
  EXPECT_EQ(st.attacked, rank_bb(5) | rank_bb(6) | squares({B8, C8, D8, E8, F8, G8}));
  EXPECT_EQ(st.attacks[WHITE][PAWN], rank_bb(2));
  EXPECT_EQ(st.attacks[WHITE][KNIGHT], squares({A3, C3, D2, E2, F3, H3}));
  EXPECT_EQ(st.attacks[WHITE][QUEEN], 0u);
  EXPECT_EQ(st.attacks[BLACK][ALL_ATTACKS], st.attacked);
  EXPECT_EQ(st.occ, rank_bb(0) | rank_bb(1) | rank_bb(6) | rank_bb(7));
  EXPECT_EQ(b->king_sq[WHITE], E1);
  EXPECT_EQ(b->king_sq[BLACK], E8);
  // Opening values of the pieces without pawns and king: knights 2 * 300, bishops 2 * 314, rooks 2
  // * 536 and the queen 995 add up to 3295. A change to the piece-square table changes this
  // number.
  EXPECT_EQ(st.piece_psq[WHITE], 3295);
  EXPECT_EQ(st.piece_psq[BLACK], 3295);
  EXPECT_EQ(st.psq[WHITE], st.psq[BLACK]);
  EXPECT_EQ(st.last_move, 0);
  EXPECT_EQ(b->root_st, b->st);
  // The first position sits at the start of the state array, and root_st points to the same entry
  // until moves are played.
  EXPECT_EQ(b->st, b->states);
  EXPECT_EQ(incremental_difference(*b), "");
}

// The Board sums the piece-square entries, Black's read from the mirrored square.
TEST(FenReading, PieceSquareSums) {
  struct Case {
    Color color;
    PieceType type;
    Square square;
    ScorePair value;
  };
  // Mirroring flips the rank with square ^ 56: b8 is 57 and becomes 1, which is b1, so both
  // knights share {300, 310}. In the same way d2 maps to d7 and e5 to e4.
  const Case cases[] = {
      {WHITE, KNIGHT, B1, {300, 310}}, {BLACK, KNIGHT, B8, {300, 310}}, {WHITE, KNIGHT, D4, {345, 340}},
      {WHITE, BISHOP, C1, {314, 321}}, {WHITE, BISHOP, B2, {330, 324}}, {WHITE, ROOK, A1, {536, 545}},
      {WHITE, ROOK, D7, {556, 553}},   {BLACK, ROOK, D2, {556, 553}},   {WHITE, QUEEN, D1, {995, 992}},
      {WHITE, PAWN, E4, {103, 100}},   {WHITE, PAWN, A2, {71, 100}},    {BLACK, PAWN, E5, {103, 100}},
  };
  const ScorePair white_king = {10, -24}, black_king_h8 = {40, -72};  // kings on e1 and h8
  for (const Case& c : cases) {
    Board b;
    set_fen(b, "7k/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(b.st->psq[WHITE], white_king);
    EXPECT_EQ(b.st->psq[BLACK], black_king_h8);
    // Only the kings were on the board, so whatever the sums gain now belongs to this one piece.
    add_piece(b, c.color, c.type, c.square, true);
    const ScorePair king = c.color == WHITE ? white_king : black_king_h8;
    // The sums include the king, so its value has to come off before the piece's own entry can be
    // compared.
    EXPECT_EQ(b.st->psq[c.color] - king, c.value) << c.type << " on " << c.square;
    // piece_psq keeps just the opening half of the pair and skips pawns, hence 0 for them.
    EXPECT_EQ(b.st->piece_psq[c.color], c.type == PAWN ? 0 : c.value.op) << c.type << " on " << c.square;
    EXPECT_EQ(incremental_difference(b), "");
  }
}

TEST(FenReading, EmptyBoard) {
  auto b = board_from("8/8/8/8/8/8/8/8 w - - 0 1");
  for (Bitboard bb : b->by_type) EXPECT_EQ(bb, 0u);
  EXPECT_EQ(b->by_color[WHITE] | b->by_color[BLACK], 0u);
  // With no king to place, king_sq holds a1, which is index 0. The value alone therefore cannot
  // tell a missing king from one on a1.
  EXPECT_EQ(b->king_sq[WHITE], A1);
  EXPECT_EQ(b->king_sq[BLACK], A1);
  // White to move adds nothing to the key, so an empty board hashes to 0. The same holds for the
  // pawn key, which also carries the side to move.
  EXPECT_EQ(b->st->key, 0u);
  EXPECT_EQ(b->st->pawn_key, 0u);
  EXPECT_EQ(b->st->material_key, 0u);
  EXPECT_EQ(b->st->occ, 0u);
}

TEST(FenReading, AnySideLetterButWMeansBlack) {
  const uint64_t white_key = board_from("4k3/8/8/8/8/8/8/4K3 w - - 0 1")->st->key;
  const uint64_t white_pawn_key = board_from("4k3/8/8/8/8/8/8/4K3 w - - 0 1")->st->pawn_key;
  // The match is exact: a capital W, an unknown letter, a second space before the letter and a
  // missing field all end up as Black.
  for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", "4k3/8/8/8/8/8/8/4K3 x - - 0 1",
                          "4k3/8/8/8/8/8/8/4K3 W - - 0 1", "4k3/8/8/8/8/8/8/4K3  w - - 0 1",
                          "4k3/8/8/8/8/8/8/4K3"}) {
    auto b = board_from(fen);
    EXPECT_EQ(b->turn, BLACK) << fen;
    // Both keys must differ from White's by exactly turn_key, and the pawn key must not be
    // forgotten: positions with the same pawns but another side to move get different pawn keys.
    EXPECT_EQ(b->st->key, white_key ^ turn_key) << fen;
    EXPECT_EQ(b->st->pawn_key, white_pawn_key ^ turn_key) << fen;
  }
}

// What each text reads as, written back by get_fen.
TEST(FenReading, FieldsAsRead) {
  struct Case {
    const char* text;
    const char* read_as;
  };
  // An en-passant square survives if the other side just moved, its pawn stands in front of the
  // square, and both the square and the pawn's origin are empty. For e3 that means Black to move,
  // a white pawn on e4, and e2 and e3 empty; the rows break these one at a time. In the row with
  // i3, the i is no file, so reading resumes at the 3: it becomes the halfmove clock and the 5 the
  // move number.
  const Case cases[] = {
      // Missing fields take their defaults.
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3  w KQ - 3 9", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      // Castling rights: order free, unknown letters skipped, and a right
      // whose king or rook is away from home dropped.
      {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KXq- - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1"},
      {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R4K1R w kq - 0 1"},
      {"r2k3r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "r2k3r/8/8/8/8/8/8/R3K2R b KQ - 0 1"},
      {"4k3/8/8/8/8/8/8/4K2r w K - 0 1", "4k3/8/8/8/8/8/8/4K2r w - - 0 1"},
      {"4k2R/8/8/8/8/8/8/4K3 b k - 0 1", "4k2R/8/8/8/8/8/8/4K3 b - - 0 1"},
      // En passant: kept only where a double push can just have been made.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      {"rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 2",
       "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 2"},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
      {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/4P3/8/4P3/4K3 b - e3 0 1", "4k3/8/8/8/4P3/8/4P3/4K3 b - - 0 1"},
      {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3 0 1", "4k3/8/8/8/4P3/4N3/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/4p3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4p3/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e4 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e9 5 9", "4k3/8/8/8/4P3/8/8/4K3 b - - 5 9"},
      {"4k3/8/8/8/4P3/8/8/4K3 b - i3 5 9", "4k3/8/8/8/4P3/8/8/4K3 b - - 3 5"},
      // Counters: read while they read, clamped to what a game can use.
      {"4k3/8/8/8/8/8/8/4K3 w - - 7 42", "4k3/8/8/8/8/8/8/4K3 w - - 7 42"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 3", "4k3/8/8/8/8/8/8/4K3 w - - 3 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - x 7", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - -5 -3", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 2000000 +12", "4k3/8/8/8/8/8/8/4K3 w - - 1000000 12"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 99999999999",
       "4k3/8/8/8/8/8/8/4K3 w - - 1000000 1000000"},
      // Placement: unknown letters take a square, pieces off the board or
      // on a taken square are dropped.
      {"4k3/8/8/8/8/8/8/4K2X w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3/q7 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3/8/8/8/8/8/8/8/8/8/8/8/8/R7 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"K/87Q w - - 0 1", "K7/8/8/8/8/8/8/8 w - - 0 1"},
      {"8888888888r/8/8/8/8/8/8/8 w - - 0 1", "8/8/8/8/8/8/8/8 w - - 0 1"},
  };
  // A counter that fails to read also stops the next one, so "x 7" gives 0 and 1. The clock is
  // clamped to 0..1000000 and the move number to 1..1000000. In "K/87Q" the queen would stand 15
  // files along its rank; it is dropped, not carried over to another rank.
  for (const Case& c : cases) {
    auto b = board_from(c.text);
    EXPECT_EQ(get_fen(*b), c.read_as) << c.text;
    // Dropped pieces must leave no trace in the keys and sums either, which the text alone would
    // not show.
    EXPECT_EQ(incremental_difference(*b), "") << c.text;
  }
}

TEST(FenReading, EnPassantSquareStoredWhereNoCaptureIsPossible) {
  auto b = board_from("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  // 20 is e3, rank index 2 * 8 + file index 4. No black pawn stands on d4 or f4, yet reading keeps
  // the square, so a set ep_square does not promise that a capture exists.
  EXPECT_EQ(b->st->ep_square, 20);
}

TEST(FenReading, DerivedStateOfTheFirstState) {
  struct Case {
    const char* fen;
    Bitboard pinned, dcheckers, checkers;
  };
  // pinned and dcheckers both describe the side to move. In the second row the rook on e2 shields
  // its own king on e1 from the queen on e8, so it is pinned. The knight on b2 stands between its
  // bishop on a1 and the enemy king on h8, so moving it would discover check.
  const Case cases[] = {
      {"k3r3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, bit(E8)},
      {"4q2k/8/8/8/8/8/1N2R3/B3K3 w - - 0 1", bit(E2), bit(B2), 0},
      {"4k3/4n3/8/8/8/8/8/4R1K1 b - - 0 1", bit(E7), 0, 0},
      {"4k3/8/8/8/8/5n2/8/R3K3 w - - 0 1", 0, 0, bit(F3)},
      {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", 0, 0, bit(D2)},
      {"4k3/8/8/8/7b/8/8/4K2r w - - 0 1", 0, 0, squares({H4, H1})},
      // Two pieces between king and slider: neither is pinned.
      {"4r2k/8/8/4N3/8/4B3/8/4K3 w - - 0 1", 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto b = board_from(c.fen);
    EXPECT_EQ(b->st->pinned, c.pinned) << c.fen;
    EXPECT_EQ(b->st->dcheckers, c.dcheckers) << c.fen;
    EXPECT_EQ(b->st->checkers, c.checkers) << c.fen;
  }
}

TEST(FenReading, ReadingAgainStartsFromScratch) {
  Board b;
  set_fen(b, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  // Castling moves on to a later state and records a last move, so the second read has something
  // to clear. A reader that only replaced the pieces would fail the pointer and last_move checks
  // below.
  play(b, make_move(E1, G1, CASTLING));
  set_fen(b, START_FEN);
  EXPECT_EQ(get_fen(b), START_FEN);
  EXPECT_EQ(b.st, b.states);
  EXPECT_EQ(b.root_st, b.states);
  EXPECT_EQ(b.st->last_move, 0);
  EXPECT_EQ(incremental_difference(b), "");
}

// Each rule refuses with its own reason and leaves the game on the Board as it was.
TEST(PlayableFen, RefusesWithTheReasonAndKeepsTheGame) {
  struct Case {
    const char* fen;
    const char* problem;
  };
  // The first four rows are well-formed text with an impossible position, the others faulty text.
  // In the third, White has two queens while all eight pawns are still there, so the second queen
  // cannot come from a promotion. Ranks in the messages carry their chess numbers, so the second
  // one in the text is rank 7.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", "each side needs exactly one king"},
      {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "a pawn stands on the first or last rank"},
      {"4k3/8/8/8/8/QQ6/PPPPPPPP/4K3 w - - 0 1", "more pieces than a game can have"},
      {"8/8/8/3k4/4K3/8/8/8 b - - 0 1", "the side not to move is in check"},
      // Text that is no FEN is refused for what is wrong with it, before its position is looked at.
      {"", "the FEN is empty"},
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "the side to move is 'x', not w or b"},
      {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", "the side to move is 'W', not w or b"},
      {"4k3/8/8/8/8/8/8/4K3", "the side to move is missing"},
      {"4k3/9/8/8/8/8/8/4K3 w - - 0 1", "rank 7 has 9 squares, not 8"},
      {"4k3/8/8/8/8/8/8/4K3p w - - 0 1", "rank 1 has 9 squares, not 8"},
      {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", "rank 1 has 7 squares, not 8"},
      {"4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", "the placement has more than 8 ranks"},
      {"4k3/8/8/8/8/8/4K3 w - - 0 1", "the placement has 7 ranks, not 8"},
      {"4k3/8/8/8/8/8/8/4K2x w - - 0 1", "'x' in the placement is no piece and no count of squares"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQz - 0 1", "the castling rights 'KQz' are not understood"},
      {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "the en-passant square 'e9' is not understood"},
      {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "the halfmove clock 'x' is no number"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1.5", "the move number '1.5' is no number"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 e2e4", "the FEN goes on after its move number, with 'e2e4'"},
  };
  for (const Case& c : cases) {
    Board b;
    set_fen(b, START_FEN);
    // A move is played first so that a refused FEN has a game to damage: a lost state or a reset
    // position would show below.
    play(b, make_move(E2, E4));
    Board scratch;
    EXPECT_EQ(set_playable_fen(b, scratch, c.fen), c.problem) << c.fen;
    // The double push leaves "-" here, although reading a FEN with e3 would keep the square:
    // play() sets none when no enemy pawn can capture, and Black has none beside e4.
    EXPECT_EQ(get_fen(b), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1") << c.fen;
    // One state past the start means the move is still in the history, not merely that the
    // position looks the same.
    EXPECT_EQ(b.st - b.states, 1) << c.fen;
  }
}

// The fields after the side to move may be left out, and counters out of range are brought into it.
TEST(PlayableFen, ShortFensAreRead) {
  // The strict reader still needs the placement and the side to move. Counters that are numbers
  // but out of range are clamped, not refused: -3 becomes 0, and +40 reads as 40.
  const struct {
    const char* fen;
    const char* read;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 b", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"r3k3/8/8/8/8/8/8/4K2R w Kq", "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 7", "4k3/8/8/8/8/8/8/4K3 w - - 7 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - -3 +40", "4k3/8/8/8/8/8/8/4K3 w - - 0 40"},
  };
  for (const auto& c : cases) {
    Board b, scratch;
    // An empty string is the success value, so callers test for it before using the new position.
    EXPECT_EQ(set_playable_fen(b, scratch, c.fen), "") << c.fen;
    EXPECT_EQ(get_fen(b), c.read);
  }
}

// A playable position replaces the game, the Chess960 rights and all, as set_fen() would.
TEST(PlayableFen, SetsAPlayablePositionAfresh) {
  // White's king stands on f1 with rooks on g1 and a1, Black's on b8 with rooks on h8 and a8. File
  // letters name these rooks on the way in; since each is the outermost of its wing, they are
  // written back as KQkq.
  const char* fen = "rkqnbbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN w GAha - 0 1";
  Board b;
  set_fen(b, START_FEN);
  play(b, make_move(E2, E4));
  Board scratch;
  EXPECT_EQ(set_playable_fen(b, scratch, fen, true), "");
  EXPECT_EQ(get_fen(b), "rkqnbbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN w KQkq - 0 1");
  EXPECT_TRUE(b.chess960);
  EXPECT_EQ(b.st, b.states);
  EXPECT_EQ(b.root_st, b.states);
  EXPECT_EQ(incremental_difference(b), "");
  // The position is read again in the Board's own Chess960 mode and compared field by field, so
  // derived values such as pins and attacks are covered as well.
  EXPECT_EQ(fresh_difference(b), "");
}

TEST(FenWriting, RealPositionsReadBackUnchanged) {
  const char* others[] = {
      "4k3/8/8/8/8/8/8/4K3 b - - 99 187",
      "r1bqk2r/ppp2ppp/2n2n2/2bpp3/4P3/2PP1N2/PP3PPP/RNBQKB1R w Kk - 1 6",
  };
  // Comparing with the input itself works only for texts already in the written form: rights in
  // the order KQkq, all six fields present, and no en-passant square that reading would drop.
  for (const char* fen : WELL_KNOWN_FENS) EXPECT_EQ(get_fen(*board_from(fen)), fen);
  for (const char* fen : others) EXPECT_EQ(get_fen(*board_from(fen)), fen);
}

TEST(FenWriting, RanksAndRights) {
  // The three rows put the run of empty squares on both sides of a piece, after it, and before it,
  // where a count could be lost or left unwritten at the end of a rank.
  EXPECT_EQ(get_fen(*board_from("8/8/8/4k3/8/8/8/4K3 w - - 0 1")), "8/8/8/4k3/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(get_fen(*board_from("k7/8/8/8/8/8/8/7K w - - 0 1")), "k7/8/8/8/8/8/8/7K w - - 0 1");
  EXPECT_EQ(get_fen(*board_from("rnbqkbnr/8/8/8/8/8/8/RNBQKBNR w Qk - 0 1")),
            "rnbqkbnr/8/8/8/8/8/8/RNBQKBNR w Qk - 0 1");
}

// Castling rights in X-FEN (K and Q for the outermost rook of a wing, a file
// letter for any other) and in Shredder-FEN (file letters only), each read
// with its rooks and written back in X-FEN.
TEST(Chess960Fen, BothNotationsReadAsTheirRooks) {
  constexpr Square NONE = NO_SQUARE;
  struct Case {
    const char* text;
    const char* written;
    Square rooks[4];  // by right: White's king side and queen side, then Black's
  };
  // With rooks on a1, b1, g1 and h1, K and Q mean h1 and a1, so the inner rooks must be written as
  // G and B or they would read back as the outer ones. The first right read for a wing wins:
  // "KGQB" keeps h1 and a1, while "GKBQ" keeps g1 and b1.
  const Case cases[] = {
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1",
       "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", {H1, F1, H8, F8}},
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
       "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", {H1, F1, H8, F8}},
      {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1",
       "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1", {C1, A1, C8, A8}},
      // Double Fischer random: White's king on f1, Black's on b8.
      {"rkqnbbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN w GAha - 0 1",
       "rkqnbbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN w KQkq - 0 1", {G1, A1, H8, A8}},
      {"rkqnbbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN w Kq - 0 1",
       "rkqnbbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN w Kq - 0 1", {G1, NONE, NONE, A8}},
      // White may castle with the inner rook of each wing.
      {"r1k4r/8/8/8/8/8/8/RR2K1RR w GBkq - 0 1", "r1k4r/8/8/8/8/8/8/RR2K1RR w GBkq - 0 1", {G1, B1, H8, A8}},
      {"r1k4r/8/8/8/8/8/8/RR2K1RR w HAha - 0 1", "r1k4r/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1", {H1, A1, H8, A8}},
      {"r1k4r/8/8/8/8/8/8/RR2K1RR w KBq - 0 1", "r1k4r/8/8/8/8/8/8/RR2K1RR w KBq - 0 1", {H1, B1, NONE, A8}},
      // The standard start in both notations.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", START_FEN, {H1, A1, H8, A8}},
      // Dropped: no rook on the file or wing named, the king off its back
      // rank, the king's own file, a second right for a wing.
      {"rk5r/8/8/8/8/8/8/R3K3 w KCQd - 0 1", "rk5r/8/8/8/8/8/8/R3K3 w Q - 0 1", {NONE, A1, NONE, NONE}},
      {"r6r/2k5/8/8/8/8/8/RR2K1RR w Eqkh - 0 1", "r6r/2k5/8/8/8/8/8/RR2K1RR w - - 0 1", {NONE, NONE, NONE, NONE}},
      {"r1k4r/8/8/8/8/8/8/RR2K1RR w KGQB - 0 1", "r1k4r/8/8/8/8/8/8/RR2K1RR w KQ - 0 1", {H1, A1, NONE, NONE}},
      {"r1k4r/8/8/8/8/8/8/RR2K1RR w GKBQ - 0 1", "r1k4r/8/8/8/8/8/8/RR2K1RR w GB - 0 1", {G1, B1, NONE, NONE}},
  };
  for (const Case& c : cases) {
    auto b = board_from(c.text, true);
    EXPECT_EQ(get_fen(*b), c.written) << c.text;
    for (int index = 0; index < 4; ++index) {
      // The index is the bit number in crights and also the place in castlings, so "Kq" sets bits
      // 0 and 3, which is 9.
      const bool has_right = b->st->crights & (1 << index);
      EXPECT_EQ(has_right, c.rooks[index] != NONE) << c.text << " right " << index;
      // rook_from is compared only behind its right, since the table gives no expected square
      // where the right is absent.
      if (has_right) {
        EXPECT_EQ(b->castlings[index].rook_from, c.rooks[index]) << c.text << " right " << index;
      }
    }
    EXPECT_EQ(incremental_difference(*b), "") << c.text;
    EXPECT_EQ(fresh_difference(*b), "") << c.text;
  }
}

// Standard chess reads either notation too, but castles only from the starting squares.
TEST(Chess960Fen, StandardChessKeepsOnlyRightsFromHome) {
  // Rights count here only with the king on the e-file and the rook in the corner. "GBkq" loses
  // White's rights, as g1 and b1 are not corners, and Black's, as the king is on c8; with "KQkq"
  // on the same placement White's survive.
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", START_FEN},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Hq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1"},
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1",
       "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w - - 0 1"},
      {"r1k4r/8/8/8/8/8/8/RR2K1RR w GBkq - 0 1", "r1k4r/8/8/8/8/8/8/RR2K1RR w - - 0 1"},
      {"r1k4r/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1", "r1k4r/8/8/8/8/8/8/RR2K1RR w KQ - 0 1"},
  };
  for (const auto& c : cases) {
    auto b = board_from(c.text);
    EXPECT_EQ(get_fen(*b), c.written) << c.text;
    EXPECT_EQ(fresh_difference(*b), "") << c.text;
  }
}

TEST(BoardDiagram, StartPosition) {
  Board b;
  set_fen(b, START_FEN);
  std::ostringstream text;
  // Standard output is captured for the duration of the call, so a stray line written there
  // instead of into the stream is noticed. GetCapturedStdout() also ends the capture and has to
  // follow.
  testing::internal::CaptureStdout();
  std::ostream& out = print_board(text, b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // all of it into the stream it was given
  // The stream passed in is returned itself, so a call can be chained with further output.
  EXPECT_EQ(&out, &text);
  // The diagram starts with the eighth rank, puts a space before every square and closes with the
  // FEN on a line of its own.
  EXPECT_EQ(text.str(),
            " r n b q k b n r\n"
            " p p p p p p p p\n"
            " . . . . . . . .\n"
            " . . . . . . . .\n"
            " . . . . . . . .\n"
            " . . . . . . . .\n"
            " P P P P P P P P\n"
            " R N B Q K B N R\n"
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n");
}

TEST(BoardDiagram, MarksTheEnPassantSquare) {
  Board b;
  set_fen(b, "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
  // Black's pawn on d4 can capture on e3, so this double push does set the square, and the diagram
  // shows it as a star. Without that pawn there would be nothing to mark.
  play(b, make_move(E2, E4));
  std::ostringstream text;
  print_board(text, b);
  EXPECT_EQ(text.str(),
            " . . . . k . . .\n"
            " . . . . . . . .\n"
            " . . . . . . . .\n"
            " . . . . . . . .\n"
            " . . . p P . . .\n"
            " . . . . * . . .\n"
            " . . . . . . . .\n"
            " . . . . K . . .\n"
            "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1\n");
}

}  // namespace
