// Pruning, extensions and reductions of the main search.
#pragma once

#include "board/board.h"
#include "search/movesort.h"

// The values of a main-search node that the rules read and update.
struct Node {
  int alpha;
  int beta;
  int depth;  // raised by one when passing gets the side mated
  NodeType type;     // as the node was called
  NodeType running;  // a Cut node turns All once its first move failed low
  bool in_check;
  bool root;
  int adjusted;  // adjusted_eval() of the node's evaluation
  SearchStack* ss;
  Move* child_pv;
  Move threat;  // the reply that refuted passing, or 0
  Move refutation;
  bool single_reply;
  int quiet_count;  // bad quiet moves searched so far
  int move_count_limit;
};

// Eval pruning, razoring and the null move, in that order. True when the node
// ends with `score`; the null move may also set the threat and extend depth.
bool prune_node(Searcher& s, Node& node, int& score);

struct MoveRule {
  int new_depth;
  bool pruned;
  int reduction;
};

// How a move of the node is searched, if at all. `check` is gives_check's
// answer, `exchange` the move's exchange value, asked for only where it decides.
MoveRule move_rule(const Board& b, const History& history, Node& node, Move m, int check, ExchangeValue& exchange,
                   bool first);

// A pawn move into the enemy half that no pawn can stop or block.
bool is_passed_push(const Board& b, Move m);

// Whether the move parries the threat move found by the null move.
bool refutes_threat(const Board& b, Move m, Move threat);
