// Exchange evaluation and move ordering.
#include "search/movesort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "movegen/movegen.h"

namespace {

constexpr int PROMOTION_GAIN = SEE_VALUE[QUEEN] - SEE_VALUE[PAWN];
// Longer than any sequence of captures on one square.
constexpr int MAX_SWAPS = 40;

constexpr Bitboard last_rank(Color c) { return rank_bb(c == WHITE ? 7 : 0); }

// Ordering keys of the main search: winning and equal captures first, then the
// killers and the refutation move, then quiet moves by history.
constexpr int BEST_MOVE_SCORE = 32767;
constexpr int GOOD_CAPTURE_BASE = 2000;
constexpr int KILLER_SCORES[2] = {1999, 1998};
constexpr int REFUTATION_SCORE = 1997;

// Most valuable victim, least valuable attacker, for the quiescence modes.
constexpr int VICTIM_CLASS[7] = {1, 2, 2, 3, 4, 0, 0};
constexpr int ATTACKER_BONUS[6] = {4, 3, 3, 2, 1, 5};

// Sort keys: scores stay within +-BEST_MOVE_SCORE, so score * MAX_MOVES fits in 32 bits.
constexpr int32_t KEY_INDEX_MASK = MAX_MOVES - 1;
static_assert(int64_t(BEST_MOVE_SCORE) * MAX_MOVES < INT32_MAX);
static_assert((MAX_MOVES & KEY_INDEX_MASK) == 0, "the index bits of a sort key need a power of two");

constexpr int32_t sort_key(int score, int index) { return score * MAX_MOVES + (KEY_INDEX_MASK - index); }
constexpr int32_t with_index(int32_t key, int index) { return (key & ~KEY_INDEX_MASK) | (KEY_INDEX_MASK - index); }
constexpr int index_of(int32_t key) { return KEY_INDEX_MASK - (key & KEY_INDEX_MASK); }
// Below every move's key: a move handed out, or a place past the last.
constexpr int32_t NO_KEY = INT32_MIN;
static_assert(sort_key(-BEST_MOVE_SCORE, KEY_INDEX_MASK) > NO_KEY);

int mvv_lva(const Board& b, Move m) {
  int victim = move_kind(m) == EN_PASSANT ? 1 : VICTIM_CLASS[b.piece_on[move_to(m)]];
  if (move_kind(m) == PROMOTION) victim += VICTIM_CLASS[promotion_type(m)] - 1;
  return 8 * victim + ATTACKER_BONUS[b.piece_on[move_from(m)]];
}

}  // namespace

int see(const Board& b, Move m) {
  // Castling takes nothing, and its king's destination is safe.
  if (move_kind(m) == CASTLING) return 0;
  const Square from = move_from(m), to = move_to(m);
  const Color us = color_on(b, from);
  Bitboard occ = b.st->occ ^ bit(from);
  int first_gain, on_target;
  if (move_kind(m) == EN_PASSANT) {
    occ ^= bit(us == WHITE ? to - 8 : to + 8);
    first_gain = on_target = SEE_VALUE[PAWN];
  } else if (move_kind(m) == PROMOTION) {
    first_gain = SEE_VALUE[b.piece_on[to]] + SEE_VALUE[promotion_type(m)] - SEE_VALUE[PAWN];
    on_target = SEE_VALUE[QUEEN];
  } else {
    first_gain = SEE_VALUE[b.piece_on[to]];
    on_target = SEE_VALUE[b.piece_on[from]];
  }
  if (!(b.st->attacked & bit(to))) return first_gain;

  const Bitboard diagonal = b.by_type[BISHOP] | b.by_type[QUEEN];
  const Bitboard straight = b.by_type[ROOK] | b.by_type[QUEEN];
  Bitboard attackers = attackers_to(b, to, occ) & occ;
  Color side = us ^ 1;
  if (!(attackers & b.by_color[side])) return first_gain;

  int gain[MAX_SWAPS];
  gain[0] = first_gain;
  int n = 0;
  while (Bitboard ours = attackers & b.by_color[side]) {
    PieceType type = PAWN;
    while (!(ours & b.by_type[type])) ++type;
    occ ^= bit(lsb(ours & b.by_type[type]));
    // Sliders behind the piece that just left join in; a piece that took
    // diagonally can only uncover diagonal lines, and so on.
    if (type != KNIGHT && type != ROOK) attackers |= bishop_attacks(to, occ) & diagonal;
    if (type >= ROOK) attackers |= rook_attacks(to, occ) & straight;
    attackers &= occ;

    ++n;
    gain[n] = on_target - gain[n - 1];
    on_target = SEE_VALUE[type];
    if (type == PAWN && (last_rank(side) & bit(to))) {
      gain[n] += PROMOTION_GAIN;
      on_target = SEE_VALUE[QUEEN];
    }
    side ^= 1;
    if (type == KING && (attackers & b.by_color[side])) {
      // The king may not recapture into an attack.
      gain[++n] = SEE_VALUE[KING];
      break;
    }
  }
  while (n > 0) {
    gain[n - 1] = std::min(gain[n - 1], -gain[n]);
    --n;
  }
  return gain[0];
}

void History::update(const Board& b, Move m, int bonus) {
  int32_t& entry = scores[b.turn][b.piece_on[move_from(m)]][move_to(m)];
  entry += bonus;
  if (entry >= HISTORY_LIMIT || entry <= -HISTORY_LIMIT)
    for (auto& by_piece : scores)
      for (auto& by_square : by_piece)
        for (int32_t& value : by_square) value /= 2;
}

void History::clear() { std::memset(scores, 0, sizeof scores); }

void RefutationTable::clear() { std::memset(entries, 0, sizeof entries); }

uint64_t refutation_key(const Board& b) {
  const GameState* earlier = b.st - b.root_st >= 2 ? b.st - 2 : b.root_st;
  return b.st->key ^ earlier->key;
}

namespace {

constexpr uint64_t REFUTATION_INDEX_MASK = REFUTATION_COUNT - 1;
constexpr uint64_t REFUTATION_KEY_MASK = 0xFFFFFFFFFFFFULL;
constexpr int REFUTATION_MOVE_SHIFT = 48;

}  // namespace

Move probe_refutation(const RefutationTable& table, uint64_t key) {
  const uint64_t entry = table.entries[key & REFUTATION_INDEX_MASK];
  return ((entry ^ key) & REFUTATION_KEY_MASK) == 0 ? Move(entry >> REFUTATION_MOVE_SHIFT) : 0;
}

void store_refutation(RefutationTable& table, uint64_t key, Move m) {
  table.entries[key & REFUTATION_INDEX_MASK] = (key & REFUTATION_KEY_MASK) | uint64_t(m) << REFUTATION_MOVE_SHIFT;
}

void MoveSorter::init(const Board& b, int node_depth, const SearchStack* stack, const History& history,
                      const RefutationTable* table) {
  board = &b;
  ss = stack;
  depth = node_depth;
  next_index = 0;
  refutation_move = table ? probe_refutation(*table, refutation_key(b)) : 0;

  const GameState* st = b.st;
  const Color us = b.turn;
  mode = depth > 0 || st->checkers ? AllMoves : depth == 0 ? CapturesAndChecks : CapturesOnly;

  const Bitboard enemies = b.by_color[us ^ 1];
  Move moves[MAX_MOVES];
  Move* end = moves;
  if (mode == AllMoves) {
    end = gen_moves(b, moves);
  } else {
    end = gen_piece_moves(b, enemies, end, true);
    Bitboard pawn_targets = enemies | last_rank(us);
    if (st->ep_square != NO_SQUARE) pawn_targets |= bit(st->ep_square);
    if (pawn_targets & st->attacks[us][PAWN]) end = gen_pawn_moves(b, pawn_targets, end, false);
    if (mode == CapturesAndChecks) end = gen_quiet_checks(b, end);
  }
  count = int(end - moves);

  const int32_t(&our_history)[6][64] = history.scores[us];
  const Move best_move = ss->best_move;
  // Killers order the quiet moves of the full-width search alone; no move is 0.
  const Move killer0 = depth >= 1 ? ss->killer[0] : 0, killer1 = depth >= 1 ? ss->killer[1] : 0;
  // The first move to hand out is found while scoring, as next() would find it.
  int32_t top = INT32_MIN;
  for (int i = 0; i < count; ++i) {
    const Move m = moves[i];
    ScoredMove& sm = list[i];
    sm.move = m;
    sm.see = SEE_UNKNOWN;
    int score;
    if (m == best_move) {
      score = BEST_MOVE_SCORE;
    } else if (!is_tactical(enemies, m)) {
      if (m == killer0)
        score = KILLER_SCORES[0];
      else if (m == killer1)
        score = KILLER_SCORES[1];
      else if (m == refutation_move)
        score = REFUTATION_SCORE;
      else
        score = our_history[b.piece_on[move_from(m)]][move_to(m)];
    } else if (mode != AllMoves) {
      score = mvv_lva(b, m);
    } else {
      sm.see = see(b, m);
      score = sm.see >= 0 ? sm.see + GOOD_CAPTURE_BASE : sm.see - GOOD_CAPTURE_BASE;
    }
    keys[i] = sort_key(score, i);
    top = std::max(top, keys[i]);
  }
  static_assert(MAX_LEGAL_MOVES + KEY_BLOCK <= MAX_MOVES);
  std::fill_n(keys + count, KEY_BLOCK, NO_KEY);
  if (count) swap_moves(index_of(top), 0);
  front_is_best = true;
}

void MoveSorter::swap_moves(int i, int j) {
  std::swap(list[i], list[j]);
  const int32_t key_i = keys[i];
  keys[i] = with_index(keys[j], i);
  keys[j] = with_index(key_i, j);
}

Move MoveSorter::next() {
  if (next_index == count) return 0;
  if (!front_is_best) {
    // From the block that holds next_index: fixed blocks take no test per key.
    int32_t top = NO_KEY;
    for (int block = next_index & -KEY_BLOCK; block < count; block += KEY_BLOCK)
      for (int i = block; i < block + KEY_BLOCK; ++i) top = std::max(top, keys[i]);
    swap_moves(index_of(top), next_index);
  }
  front_is_best = false;
  keys[next_index] = NO_KEY;
  return list[next_index++].move;
}
