// Static evaluation, from the side to move's point of view.
#pragma once

#include <array>

#include "bitboard/keys.h"
#include "board/board.h"

// Builds the evaluation's one start-up table, the king and pawn against king
// bitbase; runs once.
void init_eval_tables();

// Pawn structure and king shelter terms, kept by pawn key. Each searcher owns
// one, so threads never share an entry.
struct PawnEntry {
  uint64_t key;
  ScorePair score;  // White's cached terms minus Black's
  Bitboard passed;  // passed pawns of both colours
};

// The cache's key: the pawn key less the side to move, which no cached term
// reads, so that both sides to move share an entry. The turn's key is masked
// in, all ones for Black, rather than chosen by a branch the search cannot predict.
inline uint64_t pawn_entry_key(const Board& b) { return b.st->pawn_key ^ (turn_key & -uint64_t(b.turn)); }

struct PawnCache {
  // Small enough to stay in the core's own cache beside the attack tables:
  // a larger one hits more often but is slower on the whole.
  static constexpr int SIZE = 16384;
  PawnEntry entries[SIZE] = {};

  PawnEntry& entry(const Board& b) { return entries[pawn_entry_key(b) & (SIZE - 1)]; }
  void prefetch(uint64_t key) const { __builtin_prefetch(&entries[key & (SIZE - 1)]); }
};

// pawn_key_part[c][t][s]: a piece's part of the pawn key, 0 but for pawns and
// kings; type NO_PIECE, for an empty square, is 0 too.
inline constexpr auto pawn_key_part = [] {
  std::array<std::array<std::array<uint64_t, 64>, 7>, 2> part{};
  for (Color c = WHITE; c <= BLACK; ++c) {
    part[c][PAWN] = piece_keys[c][PAWN];
    part[c][KING] = piece_keys[c][KING];
  }
  return part;
}();

// The pawn cache's key after the move, without a branch: the moved piece and
// the captured one change it only when they are pawns or kings. Promotions and
// en passant are left out, so for them the hint misses.
inline uint64_t pawn_entry_key_after(const Board& b, Move m) {
  const Color us = b.turn;
  const Square from = move_from(m), to = move_to(m);
  const PieceType piece = b.piece_on[from];
  return pawn_entry_key(b) ^ pawn_key_part[us][piece][from] ^ pawn_key_part[us][piece][to] ^
         pawn_key_part[us ^ 1][b.piece_on[to]][to];
}

// Whole evaluations by position: one reached again by another order of moves
// is not evaluated anew. Each searcher owns one, as it does a pawn cache.
struct EvalEntry {
  uint64_t key;  // the position's key with its castling rights, which the evaluation reads
  int32_t value;
};

inline uint64_t eval_entry_key(const Board& b) { return key_with_castling(b); }

struct EvalCache {
  // As the pawn cache: small enough to stay near the core.
  static constexpr int SIZE = 16384;
  EvalEntry entries[SIZE] = {};

  EvalEntry& entry(uint64_t key) { return entries[key & (SIZE - 1)]; }
  void prefetch(uint64_t key) const { __builtin_prefetch(&entries[key & (SIZE - 1)]); }
};

int evaluate(const Board& b, PawnCache& pawns);
// The same value, taken from `evals` where it holds the position.
int evaluate(const Board& b, PawnCache& pawns, EvalCache& evals);

// The blend weighs the opening by the game phase, of FULL_PHASE, and the
// endgame by the rest; the scale then takes sixteenths of it.
constexpr int FULL_PHASE = 1024;
constexpr int FULL_SCALE = 16;

// The evaluation's terms, in the order the "eval" command shows them.
enum class EvalTerm : uint8_t {
  MATERIAL,           // material and piece-squares
  PIECE_PAIRS,        // the bishop pair's bonus, the rook pair's penalty
  PAWN_STRUCTURE,     // connected, candidate, backward and isolated pawns
  KING_SHELTER,       // own pawns in front of the king, enemy pawns storming it
  PASSED_PAWNS,       // by rank, the kings' distances and the pawns' support
  PASSED_PAWN_PATHS,  // how freely they advance against the pieces
  MOBILITY,
  KING_SAFETY,        // attacks on the squares round the king
  ROOKS,              // on open files, or shut in by their king
  TRAPPED_PIECES,     // knights and bishops with no way out
  THREATS,            // loose pieces under attack
  KBNK_CORNER,        // the lone king's way to the bishop's corner
};
constexpr int EVAL_TERMS = int(EvalTerm::KBNK_CORNER) + 1;

// What decided the scale.
enum class ScaleCause : uint8_t {
  NONE,
  PAWNLESS_MATE,                // the side ahead has no pawns but mates by force: full scale
  PAWNLESS,                     // the side ahead has no pawns
  OPPOSITE_BISHOPS,             // one bishop each, on squares of opposite colours
  OPPOSITE_BISHOPS_AND_PIECES,  // the same, with other pieces for the side ahead
};

// The endings known by their exact material.
enum class SpecialEnding : uint8_t { NONE, KPK, KBPK, KBNK };

// evaluate() term by term: what each term gave each colour, then the blend
// and the scale down to its value.
struct EvalBreakdown {
  ScorePair terms[EVAL_TERMS][2] = {};  // by term, then colour
  bool computed[EVAL_TERMS] = {};       // the terms the evaluation reached
  SpecialEnding ending = SpecialEnding::NONE;
  bool drawn = false;  // the ending is a known draw, valued 0 before any term
  ScaleCause scale_cause = ScaleCause::NONE;
  int scale = FULL_SCALE;
  int phase = 0;    // the opening's weight, of FULL_PHASE
  int blended = 0;  // White's terms less Black's, blended by the phase
  int scaled = 0;   // the blend, scaled: White's view
  int value = 0;    // the side to move's view, as evaluate() returns it

  ScorePair total(Color c) const {
    ScorePair sum;
    for (const ScorePair(&term)[2] : terms) sum += term[c];
    return sum;
  }
};

// The position evaluated as evaluate() does it, by the same terms, recorded
// one by one. It reads no pawn cache: an entry keeps only the difference of
// the colours' pawn terms.
EvalBreakdown explain_evaluation(const Board& b);
