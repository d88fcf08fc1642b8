// Standard algebraic notation: the standard's form written, real files' forms
// read, and every legal move of rich positions read back from its own text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/board_checks.h"
#include "movegen/movegen.h"
#include "movegen/san.h"

namespace {

using board_checks::board_from;
using board_checks::legal_move;

struct SanCase {
  const char* fen;
  bool chess960;
  const char* move;  // in coordinates, as the engine writes it
  const char* san;
};

constexpr SanCase WRITTEN[] = {
    // Each kind of piece, from the start and from a quiet middle game.
    {START_FEN, false, "e2e4", "e4"},
    {START_FEN, false, "g1f3", "Nf3"},
    {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", false, "f1b5", "Bb5"},
    {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", false, "e1e2", "Ke2"},
    {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", false, "f3e5", "Nxe5"},
    {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", false, "h1g1", "Rg1"},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", false, "c4f7", "Bxf7+"},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", false, "h5f7", "Qxf7#"},
    {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", false, "d8h4", "Qh4#"},
    // Two knights that reach one square are told apart by their files, two
    // rooks on one file by their ranks, and a third queen needs both.
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", false, "b1d2", "Nbd2"},
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", false, "f1d2", "Nfd2"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", false, "a1a3", "R1a3"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", false, "a5a3", "R5a3"},
    {"8/7K/8/8/Q7/7k/8/Q2Q4 w - - 0 1", false, "a1d4", "Qa1d4"},
    {"8/7K/8/8/Q7/7k/8/Q2Q4 w - - 0 1", false, "a4d4", "Q4d4"},
    {"8/7K/8/8/Q7/7k/8/Q2Q4 w - - 0 1", false, "d1d4", "Qdd4"},
    // A pinned rival needs no telling apart: only one knight can go.
    {"4k3/8/8/8/8/8/8/1N2KN1r w - - 0 1", false, "b1d2", "Nd2"},
    // En passant, and promotions quiet, with check, capturing and mating.
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false, "e5f6", "exf6"},
    {"7k/P7/8/8/8/8/8/K7 w - - 0 1", false, "a7a8n", "a8=N"},
    {"7k/P7/8/8/8/8/8/K7 w - - 0 1", false, "a7a8q", "a8=Q+"},
    {"1r4k1/P4ppp/8/8/8/8/8/K7 w - - 0 1", false, "a7b8q", "axb8=Q#"},
    {"1r4k1/P4ppp/8/8/8/8/8/K7 w - - 0 1", false, "a7b8r", "axb8=R#"},
    {"1r4k1/P4ppp/8/8/8/8/8/K7 w - - 0 1", false, "a7b8b", "axb8=B"},
    // Castling, with check from the rook that crossed.
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", false, "e1g1", "O-O+"},
    {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", false, "e1c1", "O-O-O+"},
    {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", false, "e8g8", "O-O"},
    {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", false, "e8c8", "O-O-O"},
    // Chess960 castling is written as in chess: the king takes its rook in
    // coordinates, and a king's plain step to the same square is a king move.
    {"4k3/8/8/8/8/8/8/RK5R w AH - 0 1", true, "b1a1", "O-O-O"},
    {"4k3/8/8/8/8/8/8/RK5R w AH - 0 1", true, "b1h1", "O-O"},
    {"5k2/8/8/8/8/8/8/5KR1 w G - 0 1", true, "f1g1", "O-O+"},
    {"4k3/8/8/8/8/8/8/5K1R w H - 0 1", true, "f1h1", "O-O"},
    {"4k3/8/8/8/8/8/8/5K1R w H - 0 1", true, "f1g1", "Kg1"},
};

TEST(San, WrittenByTheStandard) {
  for (const SanCase& c : WRITTEN) {
    auto b = board_from(c.fen, c.chess960);
    const std::string fen = get_fen(*b);
    const Move m = legal_move(*b, c.move);
    EXPECT_EQ(move_to_san(*b, m), c.san) << c.fen << " " << c.move;
    EXPECT_EQ(get_fen(*b), fen) << "the board is left as it was";
    const SanReading read = move_from_san(*b, c.san);
    EXPECT_EQ(read.problem, SanProblem::NONE) << c.san;
    EXPECT_EQ(read.move, m) << c.san;
  }
}

struct ReadCase {
  const char* fen;
  const char* text;
  const char* move;  // the legal move it names, or "" where it names none
  SanProblem problem;
};

constexpr const char* KNIGHTS = "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1";
constexpr const char* CASTLES = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* PROMOTES = "1r4k1/P4ppp/8/8/8/8/8/K7 w - - 0 1";
constexpr const char* EN_PASSANT = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3";

constexpr ReadCase READ[] = {
    // What real files write besides the standard's own form.
    {CASTLES, "0-0", "e1g1", SanProblem::NONE},
    {CASTLES, "0-0-0", "e1c1", SanProblem::NONE},
    {CASTLES, "O-O+", "e1g1", SanProblem::NONE},
    {START_FEN, "Nf3+", "g1f3", SanProblem::NONE},
    {START_FEN, "e4!?", "e2e4", SanProblem::NONE},
    {START_FEN, "e4??", "e2e4", SanProblem::NONE},
    {START_FEN, "Ngf3", "g1f3", SanProblem::NONE},
    {START_FEN, "Ng1f3", "g1f3", SanProblem::NONE},
    {START_FEN, "Ng1-f3", "g1f3", SanProblem::NONE},
    {KNIGHTS, "Nb1d2", "b1d2", SanProblem::NONE},
    {KNIGHTS, "N1d2", "", SanProblem::AMBIGUOUS},
    {PROMOTES, "axb8Q", "a7b8q", SanProblem::NONE},
    {PROMOTES, "axb8=Q#", "a7b8q", SanProblem::NONE},
    {PROMOTES, "ab8=N", "a7b8n", SanProblem::NONE},
    {PROMOTES, "a8=Q", "a7a8q", SanProblem::NONE},
    {EN_PASSANT, "exf6", "e5f6", SanProblem::NONE},
    {EN_PASSANT, "ef6", "e5f6", SanProblem::NONE},
    {EN_PASSANT, "e6", "e5e6", SanProblem::NONE},
    // Refused, each for its reason.
    {KNIGHTS, "Nd2", "", SanProblem::AMBIGUOUS},
    {CASTLES, "O-O-O-O", "", SanProblem::UNREADABLE},
    {START_FEN, "O-O", "", SanProblem::ILLEGAL},
    {START_FEN, "e5", "", SanProblem::ILLEGAL},
    {START_FEN, "Nf4", "", SanProblem::ILLEGAL},
    {START_FEN, "Ng2f3", "", SanProblem::ILLEGAL},
    {START_FEN, "Ke2", "", SanProblem::ILLEGAL},
    {START_FEN, "e4=Q", "", SanProblem::ILLEGAL},
    {EN_PASSANT, "exd6", "", SanProblem::ILLEGAL},
    {PROMOTES, "a8", "", SanProblem::ILLEGAL},
    {PROMOTES, "a8=K", "", SanProblem::UNREADABLE},
    {START_FEN, "Qz9", "", SanProblem::UNREADABLE},
    {START_FEN, "nf3", "", SanProblem::UNREADABLE},
    {START_FEN, "hello", "", SanProblem::UNREADABLE},
    {START_FEN, "--", "", SanProblem::UNREADABLE},
    {START_FEN, "", "", SanProblem::UNREADABLE},
    {START_FEN, "+", "", SanProblem::UNREADABLE},
};

TEST(San, ReadAsRealFilesWriteIt) {
  for (const ReadCase& c : READ) {
    auto b = board_from(c.fen);
    const SanReading read = move_from_san(*b, c.text);
    EXPECT_EQ(read.problem, c.problem) << c.fen << " '" << c.text << "'";
    if (c.problem == SanProblem::NONE)
      EXPECT_EQ(read.move, legal_move(*b, c.move)) << c.fen << " '" << c.text << "'";
    else
      EXPECT_EQ(read.move, 0) << c.text;
  }
}

// Every legal move's text is its own, and reads back as that move.
void expect_round_trip(Board& b) {
  Move list[MAX_MOVES];
  const Move* const end = gen_moves(b, list);
  std::set<std::string> seen;
  for (const Move* m = list; m != end; ++m) {
    const std::string san = move_to_san(b, *m);
    EXPECT_TRUE(seen.insert(san).second) << san << " twice in " << get_fen(b);
    const SanReading read = move_from_san(b, san);
    EXPECT_EQ(read.problem, SanProblem::NONE) << san << " in " << get_fen(b);
    EXPECT_EQ(read.move, *m) << san << " in " << get_fen(b);
  }
}

TEST(San, EveryMoveTwoPliesDeepReadsBack) {
  std::vector<std::pair<std::string, bool>> positions;
  for (const char* fen : board_checks::WELL_KNOWN_FENS) positions.emplace_back(fen, false);
  // Chess960 starts whose castling moves cross or land on their own pieces' squares.
  positions.emplace_back("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true);
  positions.emplace_back("2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", true);
  positions.emplace_back("1r2kr2/8/8/8/8/8/8/1R2KR2 w BFbf - 0 1", true);
  for (const auto& [fen, chess960] : positions) {
    auto b = board_from(fen, chess960);
    expect_round_trip(*b);
    Move list[MAX_MOVES];
    const Move* const end = gen_moves(*b, list);
    for (const Move* m = list; m != end; ++m) {
      play(*b, *m);
      expect_round_trip(*b);
      undo(*b);
    }
  }
}

}  // namespace
