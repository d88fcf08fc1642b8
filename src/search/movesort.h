// Static exchange evaluation, the move-ordering memories and the move sorter.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/search.h"

// Exchanges are counted in opening material, an empty square at 0.
constexpr PhaseValues SEE_VALUE = opening_value;
constexpr int SEE_UNKNOWN = -32767;

// Exchange value of a move, from the mover's view.
int see(const Board& b, Move m);

// Captures (en passant included) and promotions of the side to move; castling
// is not tactical, though in Chess960 its king may go to its own rook's square.
// `enemies` are the pieces of the side not to move: a loop over many moves
// reads them once. Both tests are made, without a branch between them.
inline bool is_tactical(Bitboard enemies, Move m) {
  static_assert(PROMOTION == EN_PASSANT + 1);
  return int(bool(enemies & bit(move_to(m)))) | int(unsigned(move_kind(m) - EN_PASSANT) <= 1);
}
inline bool is_tactical(const Board& b, Move m) { return is_tactical(b.by_color[b.turn ^ 1], m); }

// Quiet-move scores [side to move][moving piece][destination], kept below
// HISTORY_LIMIT in magnitude; zeroed at each search start.
constexpr int HISTORY_LIMIT = 2000;
struct History {
  int32_t scores[2][6][64] = {};

  int32_t of(const Board& b, Move m) const { return scores[b.turn][b.piece_on[move_from(m)]][move_to(m)]; }
  void update(const Board& b, Move m, int bonus);
  void clear();
};

// The quiet move that refuted the last two plies, by the change of key they made.
constexpr int REFUTATION_COUNT = 65536;
struct RefutationTable {
  uint64_t entries[REFUTATION_COUNT] = {};

  void clear();
};
uint64_t refutation_key(const Board& b);
Move probe_refutation(const RefutationTable& table, uint64_t key);
void store_refutation(RefutationTable& table, uint64_t key, Move m);
inline void prefetch_refutation(const RefutationTable& table, uint64_t key) {
  __builtin_prefetch(&table.entries[key & (REFUTATION_COUNT - 1)]);
}

enum GenMode { AllMoves = 0, CapturesAndChecks = 1, CapturesOnly = 2 };

// A move's exchange value, computed when it is first asked for: many moves
// are searched or skipped without it.
struct ExchangeValue {
  const Board& board;
  Move move;
  int value;  // SEE_UNKNOWN until asked for

  int operator()() {
    if (value == SEE_UNKNOWN) value = see(board, move);
    return value;
  }

  // Whether the value is at least 0. Taking a piece worth at least the taker
  // needs no exchange: the taker's side can stop after the first recapture.
  bool at_least_zero() {
    if (value == SEE_UNKNOWN && move_kind(move) == NORMAL &&
        SEE_VALUE[board.piece_on[move_to(move)]] >= SEE_VALUE[board.piece_on[move_from(move)]])
      return true;
    return (*this)() >= 0;
  }
};

struct ScoredMove {
  Move move;
  int32_t see;  // SEE_UNKNOWN until computed
};

// Generates a node's moves at once and hands them out best first.
struct MoveSorter {
  const Board* board;
  GenMode mode;
  const SearchStack* ss;
  Move refutation_move;
  int next_index;
  int count;
  bool front_is_best;  // list[next_index] is the best left, found by init()
  int depth;
  ScoredMove list[MAX_MOVES];
  // Sort keys, apart from the moves so that finding the largest is a tight
  // loop: the ordering score above the bits of MAX_MOVES - 1 - index, so that
  // the largest key is the first of the best-scored moves. The keys of moves
  // handed out, and those past the last move up to a whole block, are lower
  // than any: next() looks at whole blocks.
  static constexpr int KEY_BLOCK = 8;  // the keys one vector register holds
  alignas(sizeof(int32_t) * KEY_BLOCK) int32_t keys[MAX_MOVES];

  // `table` is the refutation table, or nullptr in the quiescence search.
  void init(const Board& b, int node_depth, const SearchStack* stack, const History& history,
            const RefutationTable* table);
  // The next best move, or 0 when none is left.
  Move next();
  // The exchange value of the move just handed out.
  ExchangeValue exchange() const {
    const ScoredMove& sm = list[next_index - 1];
    return {*board, sm.move, sm.see};
  }
  // The handed-out moves again, the last one first, then 0.
  Move previous() { return next_index > 0 ? list[--next_index].move : 0; }

 private:
  void swap_moves(int i, int j);
};

