// Shared checks of a Board against a computation from scratch.
#pragma once

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "board/board.h"
#include "movegen/movegen.h"

namespace board_checks {

// Real positions rich in castling, en passant, promotion and pins: the
// perft test positions, the 218-move position and a fresh en-passant chance.
constexpr const char* WELL_KNOWN_FENS[] = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6",
    "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
};

inline std::unique_ptr<Board> board_from(const std::string& fen, bool chess960 = false) {
  auto b = std::make_unique<Board>();
  set_fen(*b, fen, chess960);
  return b;
}

// The legal move written as `text`; a test failure and 0 when there is none.
inline Move legal_move(const Board& b, const std::string& text) {
  Move list[MAX_MOVES];
  Move* const end = gen_moves(b, list);
  for (Move* m = list; m != end; ++m)
    if (move_to_text(b, *m) == text) return *m;
  ADD_FAILURE() << "no legal move " << text << " in " << get_fen(b);
  return 0;
}

// The first field in which two states differ, or "" when they agree. The
// move that led to a state and its capture are left out: a state read from
// FEN text knows neither.
inline std::string state_difference(const GameState& a, const GameState& b) {
  std::ostringstream out;
  out << std::hex;
  auto compare = [&out](const char* name, auto x, auto y) {
    if (x != y) out << name << ' ' << x << " vs " << y << "; ";
  };
  compare("key", a.key, b.key);
  compare("pawn_key", a.pawn_key, b.pawn_key);
  compare("material_key", a.material_key, b.material_key);
  compare("pinned", a.pinned, b.pinned);
  compare("dcheckers", a.dcheckers, b.dcheckers);
  compare("attacked", a.attacked, b.attacked);
  compare("checkers", a.checkers, b.checkers);
  compare("occ", a.occ, b.occ);
  for (int c = 0; c < 2; ++c) {
    compare("psq.op", a.psq[c].op, b.psq[c].op);
    compare("psq.eg", a.psq[c].eg, b.psq[c].eg);
    compare("piece_psq", a.piece_psq[c], b.piece_psq[c]);
    for (int slot = 0; slot < 7; ++slot) compare("attacks", a.attacks[c][slot], b.attacks[c][slot]);
  }
  compare("ep_square", a.ep_square, b.ep_square);
  compare("crights", a.crights, b.crights);
  compare("rule50", a.rule50, b.rule50);
  return out.str();
}

// Placement, side to move and counters of the Board itself.
struct Placement {
  Bitboard by_type[6];
  Bitboard by_color[2];
  int32_t piece_on[64];
  Color turn;
  Square king_sq[2];
  int32_t move_number;
  const GameState* st;

  explicit Placement(const Board& b) : turn(b.turn), move_number(b.move_number), st(b.st) {
    std::copy(std::begin(b.by_type), std::end(b.by_type), by_type);
    std::copy(std::begin(b.by_color), std::end(b.by_color), by_color);
    std::copy(std::begin(b.piece_on), std::end(b.piece_on), piece_on);
    std::copy(std::begin(b.king_sq), std::end(b.king_sq), king_sq);
  }

  bool operator==(const Placement& o) const {
    return std::equal(by_type, by_type + 6, o.by_type) && std::equal(by_color, by_color + 2, o.by_color) &&
           std::equal(piece_on, piece_on + 64, o.piece_on) && turn == o.turn && king_sq[0] == o.king_sq[0] &&
           king_sq[1] == o.king_sq[1] && move_number == o.move_number && st == o.st;
  }
};

// "" when the placement is self-consistent and the incremental keys, counters
// and sums equal a computation from the placement; otherwise what is wrong.
inline std::string incremental_difference(const Board& b) {
  std::ostringstream out;
  uint64_t key = b.turn == BLACK ? turn_key : 0, pawn_key = key, material = 0;
  ScorePair psq[2];
  int32_t piece_psq[2] = {0, 0};
  Bitboard occupied = 0;
  for (Square s = 0; s < 64; ++s) {
    const PieceType t = b.piece_on[s];
    const bool white = b.by_color[WHITE] & bit(s), black = b.by_color[BLACK] & bit(s);
    if (t == NO_PIECE) {
      if (white || black) out << "colour without piece on " << s << "; ";
      continue;
    }
    if (white == black) out << "square " << s << " has " << (white ? "two colours" : "no colour") << "; ";
    for (PieceType other = PAWN; other <= KING; ++other)
      if (bool(b.by_type[other] & bit(s)) != (other == t)) out << "by_type disagrees on " << s << "; ";
    const Color c = white ? WHITE : BLACK;
    occupied |= bit(s);
    key ^= piece_keys[c][t][s];
    if (t == PAWN || t == KING) pawn_key ^= piece_keys[c][t][s];
    material += uint64_t(1) << (4 * (2 * t + c));
    const ScorePair v = psq_table[t][c == WHITE ? s : s ^ 56];
    psq[c] += v;
    if (t != PAWN && t != KING) piece_psq[c] += v.op;
    if (t == KING && b.king_sq[c] != s) out << "king_sq of colour " << c << "; ";
  }
  if ((b.by_type[0] | b.by_type[1] | b.by_type[2] | b.by_type[3] | b.by_type[4] | b.by_type[5]) != occupied)
    out << "by_type holds empty squares; ";
  const GameState& st = *b.st;
  if (st.occ != occupied) out << "occ; ";
  if (st.key != key) out << "key; ";
  if (st.pawn_key != pawn_key) out << "pawn_key; ";
  if (st.material_key != material) out << "material_key; ";
  for (Color c : {WHITE, BLACK}) {
    if (!(st.psq[c] == psq[c])) out << "psq of colour " << c << "; ";
    if (st.piece_psq[c] != piece_psq[c]) out << "piece_psq of colour " << c << "; ";
  }
  return out.str();
}

// "" when the Board equals, in every kept value, the Board read back from its own FEN text.
inline std::string fresh_difference(const Board& b) {
  static Board fresh;  // reused: a Board is large and this runs at every node of a tree
  const std::string fen = get_fen(b);
  set_fen(fresh, fen, b.chess960);
  std::string diff = state_difference(*b.st, *fresh.st);
  if (get_fen(fresh) != fen) diff += "FEN reads back as " + get_fen(fresh) + "; ";
  return diff.empty() ? "" : fen + ": " + diff;
}

}  // namespace board_checks
