// A position set up from FEN with an evaluation context on it, for running
// one evaluation term at a time.
#pragma once

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "eval/eval.h"
#include "eval/terms.h"

// One pawn cache for every test of the evaluation.
inline PawnCache& test_pawns() {
  static PawnCache cache;
  return cache;
}

struct Probe {
  std::unique_ptr<Board> board = std::make_unique<Board>();
  EvalContext ctx{};

  explicit Probe(const std::string& fen, Color side = WHITE) {
    set_fen(*board, fen);
    ctx.scale = 16;
    ctx.board = board.get();
    set_side(ctx, side);
  }

  // The score one term gives the context's side, from empty accumulators.
  template <class Term>
  ScorePair run(Term term) {
    ctx.acc[WHITE] = ctx.acc[BLACK] = {};
    term(ctx);
    return ctx.acc[ctx.us];
  }
};

// The placement field of a FEN holding the given pieces, by letter.
inline std::string placement_fen(std::initializer_list<std::pair<char, Square>> pieces) {
  char board[64];
  std::fill(std::begin(board), std::end(board), '1');
  for (auto [letter, square] : pieces) board[square] = letter;
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    text.append(board + 8 * rank, 8);
    if (rank) text += '/';
  }
  return text;
}

// gtest prints a ScorePair as (op, eg) in failure messages.
inline std::ostream& operator<<(std::ostream& os, ScorePair s) { return os << '(' << s.op << ", " << s.eg << ')'; }

// The position seen from the other side: ranks reflected, colours of the
// pieces and the side to move swapped, castling and en passant mirrored.
inline std::string mirror_fen(const std::string& fen) {
  std::istringstream fields(fen);
  std::string placement, side, castling, ep, rest;
  fields >> placement >> side >> castling >> ep;
  std::getline(fields, rest);

  auto swap_case = [](std::string text) {
    for (char& c : text) c = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
    return text;
  };
  std::string ranks[8], mirrored;
  std::istringstream rows(placement);
  for (int i = 0; i < 8; ++i) std::getline(rows, ranks[i], '/');
  for (int i = 7; i >= 0; --i) {
    mirrored += swap_case(ranks[i]);
    if (i) mirrored += '/';
  }

  std::string rights;
  for (char c : std::string("KQkq"))
    if (castling.find(c ^ 32) != std::string::npos) rights += c;
  if (ep.size() == 2) ep[1] = char('1' + '8' - ep[1]);
  std::ostringstream text;
  text << mirrored << (side == "w" ? " b " : " w ") << (rights.empty() ? "-" : rights.c_str()) << ' ' << ep << rest;
  return text.str();
}
