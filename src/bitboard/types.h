// The small value types every part of the engine shares.
#pragma once

#include <cstdint>

using Bitboard = uint64_t;
using Square = int;
using Color = int;
using PieceType = int;
using Move = uint16_t;

constexpr Color WHITE = 0;
constexpr Color BLACK = 1;

constexpr PieceType PAWN = 0;
constexpr PieceType KNIGHT = 1;
constexpr PieceType BISHOP = 2;
constexpr PieceType ROOK = 3;
constexpr PieceType QUEEN = 4;
constexpr PieceType KING = 5;
constexpr PieceType NO_PIECE = 6;

// clang-format off
enum : Square {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8,
  NO_SQUARE
};
// clang-format on

constexpr int file_of(Square s) { return s & 7; }
constexpr int rank_of(Square s) { return s >> 3; }
constexpr Square make_square(int file, int rank) { return file + 8 * rank; }
// The same square seen from the other side of the board.
constexpr Square flip_rank(Square s) { return s ^ 56; }

// Castling rights, one bit each.
constexpr int WHITE_OO = 1;
constexpr int WHITE_OOO = 2;
constexpr int BLACK_OO = 4;
constexpr int BLACK_OOO = 8;

// A move is 16 bits: from (0-5), to (6-11), promotion piece minus one (12-13),
// kind (14-15). Zero is "no move", and the null move when played.
enum MoveKind { NORMAL = 0, EN_PASSANT = 1, PROMOTION = 2, CASTLING = 3 };

constexpr Square move_from(Move m) { return m & 63; }
constexpr Square move_to(Move m) { return (m >> 6) & 63; }
constexpr int move_kind(Move m) { return m >> 14; }
constexpr PieceType promotion_type(Move m) { return KNIGHT + ((m >> 12) & 3); }

constexpr Move make_move(Square from, Square to, MoveKind kind = NORMAL,
                         PieceType promoted = KNIGHT) {
  return Move(from | to << 6 | (promoted - KNIGHT) << 12 | kind << 14);
}

// The longest legal move list of any position.
constexpr int MAX_LEGAL_MOVES = 218;
// Room for it with margin: a generator may write a few moves past the end it returns.
constexpr int MAX_MOVES = 256;
