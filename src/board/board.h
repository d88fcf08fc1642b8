// The position: piece placement, side to move and a stack of per-ply states.
#pragma once

#include <cassert>
#include <iosfwd>
#include <string>

#include "bitboard/bitboard.h"
#include "bitboard/keys.h"
#include "board/psq.h"

// Everything that changes with a move and is costly to recompute. play()
// copies the current state one slot up, so undo() is a pointer decrement.
struct GameState {
  uint64_t key;           // pieces and side to move
  uint64_t pawn_key;      // pawns, kings and side to move
  uint64_t material_key;  // 4-bit piece counters, field 2 * type + colour
  Bitboard pinned;        // side to move's pieces pinned to its king
  Bitboard dcheckers;     // side to move's pieces whose move may uncover check
  Bitboard attacked;      // squares the side not to move attacks
  Bitboard checkers;
  Bitboard occ;
  Bitboard attacks[2][7];  // by colour: pawn, knight, diagonal, straight, -, king, all
  ScorePair psq[2];
  int32_t captured;
  int32_t ep_square;
  int32_t crights;
  int32_t rule50;
  Move last_move;
  int32_t piece_psq[2];  // opening values of knights to queens
};

// Slot of attacks[c] holding the union of all the others.
constexpr int ALL_ATTACKS = 6;

constexpr int STATE_STACK_SIZE = 1024;

constexpr const char* piece_letters[2] = {"PNBRQK", "pnbrqk"};

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A castling right's index is 2 * colour + wing, its bit 1 << index.
constexpr int KING_SIDE = 0;
constexpr int QUEEN_SIDE = 1;
static_assert(WHITE_OO == 1 << (2 * WHITE + KING_SIDE) && WHITE_OOO == 1 << (2 * WHITE + QUEEN_SIDE) &&
              BLACK_OO == 1 << (2 * BLACK + KING_SIDE) && BLACK_OOO == 1 << (2 * BLACK + QUEEN_SIDE));

// Where castling puts king and rook, by wing, in standard chess and Chess960
// alike, as seen from White.
constexpr Square CASTLED_KING[2] = {G1, C1};
constexpr Square CASTLED_ROOK[2] = {F1, D1};

// White's square s as seen from colour c.
constexpr Square relative_square(Color c, Square s) { return c == WHITE ? s : flip_rank(s); }

// One way for a side to castle, fixed when the position is set up.
struct Castling {
  Square king_from, king_to, rook_from, rook_to;
  Bitboard empty;        // squares king or rook crosses or reaches, but their own two
  Bitboard king_path;    // squares the king crosses or reaches: none may be attacked
  Bitboard beyond_rook;  // behind the rook from the king's destination: a slider there sees it once the rook has gone
};

struct Board {
  Bitboard by_type[6];
  Bitboard by_color[2];
  int32_t piece_on[64];
  GameState states[STATE_STACK_SIZE];
  GameState* st;
  GameState* root_st;  // repetitions at or after it count at once
  Color turn;
  Square king_sq[2];
  int32_t move_number;
  Castling castlings[4];       // by right index; set where the position gave the right
  uint8_t castling_mask[64];   // rights kept when a piece leaves or lands on the square
  bool chess960;               // Chess960's castling rights and castling text

  Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;
};

inline Bitboard pieces(const Board& b, Color c, PieceType t) { return b.by_color[c] & b.by_type[t]; }
inline Bitboard pieces(const Board& b, Color c, PieceType t1, PieceType t2) {
  return b.by_color[c] & (b.by_type[t1] | b.by_type[t2]);
}
inline Color color_on(const Board& b, Square s) { return b.by_color[WHITE] & bit(s) ? WHITE : BLACK; }

// The position's key with its castling rights mixed in: the transposition
// table's key and the evaluation cache's both start from it.
inline uint64_t key_with_castling(const Board& b) { return b.st->key ^ castling_keys[b.st->crights]; }

// The empty board, White to move, with a fresh state stack and no castling.
void clear(Board& b);
// With `chess960`, a castling right may name any rook of the back rank, with
// the king anywhere on it, and castling is written as the king taking its rook.
void set_fen(Board& b, const std::string& text, bool chess960 = false);
// As set_fen() for a FEN whose text is a FEN's (eight ranks of eight squares,
// w or b to move, and whichever of the later fields are there readable) and
// whose position can be played safely (one king a side, no pawn on the first
// or last rank, no more pieces than a game can have, the side not to move not
// in check), returning an empty string; any other FEN is refused, the Board
// left as it was, and the reason returned. The FEN is read on `scratch`
// first: a Board is too large to make for each one.
std::string set_playable_fen(Board& b, Board& scratch, const std::string& text, bool chess960 = false);
// Why the position just read cannot be played safely, as set_playable_fen()
// says it, or nullptr when it can.
const char* position_problem(const Board& b);
std::string get_fen(const Board& b);
// The diagram, rank 8 first with `*` on the en-passant square, then the FEN.
std::ostream& print_board(std::ostream& out, const Board& b);

// Gives colour c the right to castle with its rook on `rook_from`, on the wing
// of the king that square lies on. The king must stand on its back rank.
void add_castling_right(Board& b, Color c, Square rook_from);

// The castling a castling move of the Board makes.
inline const Castling& castling_of(const Board& b, Move m) {
  const Square to = move_to(m);
  const Color c = rank_of(to) == 0 ? WHITE : BLACK;
  const int wing = file_of(to) == file_of(CASTLED_KING[KING_SIDE]) ? KING_SIDE : QUEEN_SIDE;
  assert(move_kind(m) == CASTLING && to == relative_square(c, CASTLED_KING[wing]));
  return b.castlings[2 * c + wing];
}

std::string square_to_text(Square s);
// Coordinate text of a move of the Board's game: castling as the king's move,
// or in Chess960 as the king taking its own rook.
std::string move_to_text(const Board& b, Move m);

// Placement alone without `update_state`: undo() needs no more, as the state
// below it is still intact. Inline, since play() and undo() run at every node.
inline void add_piece(Board& b, Color c, PieceType t, Square s, bool update_state) {
  assert(unsigned(s) < 64 && unsigned(t) < NO_PIECE && b.piece_on[s] == NO_PIECE);
  b.by_type[t] |= bit(s);
  b.by_color[c] |= bit(s);
  b.piece_on[s] = t;
  if (!update_state) return;
  GameState* st = b.st;
  const ScorePair v = psq_value(c, t, s);
  st->occ |= bit(s);
  st->psq[c] += v;
  if (t != PAWN && t != KING)
    st->piece_psq[c] += v.op;
  else
    st->pawn_key ^= piece_keys[c][t][s];
  st->key ^= piece_keys[c][t][s];
  st->material_key += uint64_t(1) << (4 * (2 * t + c));
}

inline void remove_piece(Board& b, Color c, PieceType t, Square s, bool update_state) {
  assert(unsigned(s) < 64 && unsigned(t) < NO_PIECE && b.piece_on[s] == t && (b.by_color[c] & bit(s)));
  b.by_type[t] &= ~bit(s);
  b.by_color[c] &= ~bit(s);
  b.piece_on[s] = NO_PIECE;
  if (!update_state) return;
  GameState* st = b.st;
  const ScorePair v = psq_value(c, t, s);
  st->occ &= ~bit(s);
  st->psq[c] -= v;
  if (t != PAWN && t != KING)
    st->piece_psq[c] -= v.op;
  else
    st->pawn_key ^= piece_keys[c][t][s];
  st->key ^= piece_keys[c][t][s];
  st->material_key -= uint64_t(1) << (4 * (2 * t + c));
}

void play(Board& b, Move m);
void undo(Board& b);

Bitboard hidden_checkers(const Board& b, bool find_pins, Color c);
Bitboard calc_attacks(Board& b, Color c);
Bitboard calc_checkers(const Board& b, Color c);

// Keeps a long game's stack from filling: drops the states that no repetition
// test can reach any more once the stack is half full.
void trim_history(Board& b);

// Sets `to` up as a copy of `from`, with the states that repetition
// detection may look back at.
void copy_position(Board& to, const Board& from);

// Read-only questions of the search and the evaluation.
Bitboard attackers_to(const Board& b, Square s, Bitboard occupancy);
Bitboard hanging_pieces(const Board& b);
int hanging_value(const Board& b, Bitboard hanging);
// A repetition, too little material, or the fifty-move rule for a side not in
// check: in check at 100 quiet plies the side may be mated, which only its moves tell.
bool is_draw(const Board& b);
bool insufficient_material(const Board& b);
// 0: no check; 1: the moved piece (or the castled rook) checks; 2: a check is uncovered.
int gives_check(const Board& b, Move m);
// Whether the en-passant capture from -> to opens a line to `target` for a
// slider of colour `sliders`: both pawns leave their squares, the taker arrives.
bool en_passant_opens_line(const Board& b, Square from, Square to, Color sliders, Square target);
