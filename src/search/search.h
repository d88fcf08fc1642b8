// The main and the quiescence search, and the records they share.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/tt.h"

// How a node is expected to end: inside the window, failing high, failing low.
// A child's type is usually the negation of its parent's.
enum NodeType : int { PV = 0, Cut = 1, All = -1 };

constexpr NodeType child_type(NodeType t) { return NodeType(-t); }

// The deepest iteration, and the ply from which only the quiescence search
// answers, so that no line outgrows the records. A depth fits a table entry.
constexpr int MAX_DEPTH = 127;
static_assert(MAX_DEPTH < MAX_PLY && MAX_DEPTH <= INT8_MAX);

// The side to move's bonus on top of its static evaluation.
constexpr int TEMPO = 4;

// What the side to move stands at: its evaluation less what its hanging
// pieces (hanging_pieces() of the Board) may lose, plus the tempo.
inline int adjusted_eval(const Board& b, int eval, Bitboard hanging) {
  return eval - hanging_value(b, hanging) + TEMPO;
}

// One record per ply, owned by the search driver.
struct SearchStack {
  Move current_move;
  Move best_move;
  Move killer[2];
  int32_t ply;
  int32_t reduction;  // late-move reduction applied to current_move
  int32_t eval;
  bool skip_null;   // set during the node's internal iterative deepening
  bool null_child;  // set on the record below a null move
};

class Searcher;

// Scores the searcher's board from the side to move's view. `pv` receives
// the node's principal variation, ended by 0.
int search(Searcher& s, int alpha, int beta, int depth, NodeType type, SearchStack* ss, Move* pv);
int qsearch(Searcher& s, int alpha, int beta, int depth, NodeType type, SearchStack* ss, Move* pv);

// A draw by rule. From 100 quiet plies on, a side in check needs a move to
// escape for the draw: a mate given on the hundredth ply stands. Only that
// rare case generates moves.
inline bool drawn_by_rule(const Board& b) { return is_draw(b) || (b.st->rule50 >= 100 && count_moves(b) > 0); }

// The bound of a node's best score against the window it was given.
inline Bound bound_of(int best, int alpha, int beta) {
  return best <= alpha ? Bound::Upper : best >= beta ? Bound::Lower : Bound::Exact;
}

// Writes `move` and then the child's line (up to its first 0) into `pv`, which
// has room for `room` moves.
inline void update_pv(Move* pv, Move move, const Move* child, int room) {
  pv[0] = move;
  int i = 1;
  for (; i < room && child[i - 1]; ++i) pv[i] = child[i - 1];
  if (i < room) pv[i] = 0;
}
