// King and pawn against king: one bit per position, set when the pawn side
// wins, found by retrograde analysis at start-up.
#include <vector>

#include "eval/terms.h"

uint64_t kpk_bitbase[KPK_SIZE / 64];

namespace {

// Positions are normalised to a White pawn on files a to d. The index holds
// the pawn side's king (bits 0-5), the lone king (6-11), whether the lone
// king is to move (12) and the pawn (13-17: rank 2..7 from the 7th down, file).
constexpr int kpk_index(Square strong_king, Square weak_king, int weak_to_move, Square pawn) {
  return strong_king | weak_king << 6 | weak_to_move << 12 | ((6 - rank_of(pawn)) * 4 + file_of(pawn)) << 13;
}

struct KpkPosition {
  Square strong_king, weak_king, pawn;
  bool weak_to_move;

  explicit KpkPosition(int index)
      : strong_king(index & 63),
        weak_king((index >> 6) & 63),
        pawn((6 - (index >> 15)) * 8 + ((index >> 13) & 3)),
        weak_to_move((index >> 12) & 1) {}
};

// Working values of the construction; a move's result is the OR of the values
// it can reach, and IMPOSSIBLE adds nothing to it.
enum : uint8_t { IMPOSSIBLE = 0, UNDECIDED = 1, DRAW = 2, WIN = 4 };

constexpr int SEVENTH_RANK = 6;

uint8_t initial_value(const KpkPosition& p) {
  const Square sk = p.strong_king, wk = p.weak_king, pawn = p.pawn;
  if (distance[sk][wk] <= 1 || sk == pawn || wk == pawn) return IMPOSSIBLE;
  const Bitboard pawn_guard = pawn_attacks[WHITE][pawn];

  if (p.weak_to_move) {
    const bool no_safe_square = !(king_attacks[wk] & ~(pawn_guard | king_attacks[sk]));
    const bool takes_pawn = (king_attacks[wk] & bit(pawn)) && !(king_attacks[sk] & bit(pawn));
    return no_safe_square || takes_pawn ? DRAW : UNDECIDED;
  }

  if (pawn_guard & bit(wk)) return IMPOSSIBLE;
  if (rank_of(pawn) != SEVENTH_RANK) return UNDECIDED;
  const Square queening = pawn + 8;
  if (queening == sk || queening == wk) return UNDECIDED;
  if ((king_attacks[wk] & bit(queening)) && !(king_attacks[sk] & bit(queening))) return UNDECIDED;
  return WIN;
}

uint8_t strong_side_value(const std::vector<uint8_t>& values, const KpkPosition& p) {
  const Square sk = p.strong_king, wk = p.weak_king, pawn = p.pawn;
  uint8_t reached = 0;
  for (Bitboard to = king_attacks[sk]; to;) reached |= values[kpk_index(pop_lsb(to), wk, 1, pawn)];
  if (rank_of(pawn) != SEVENTH_RANK) {
    const Square push = pawn + 8;
    reached |= values[kpk_index(sk, wk, 1, push)];
    if (rank_of(pawn) == 1 && push != sk && push != wk) reached |= values[kpk_index(sk, wk, 1, push + 8)];
  }
  return reached & WIN ? WIN : reached & UNDECIDED ? UNDECIDED : DRAW;
}

uint8_t weak_side_value(const std::vector<uint8_t>& values, const KpkPosition& p) {
  uint8_t reached = 0;
  for (Bitboard to = king_attacks[p.weak_king]; to;)
    reached |= values[kpk_index(p.strong_king, pop_lsb(to), 0, p.pawn)];
  return reached & DRAW ? DRAW : reached & UNDECIDED ? UNDECIDED : WIN;
}

}  // namespace

void build_kpk_bitbase() {
  std::vector<uint8_t> values(KPK_SIZE);
  for (int i = 0; i < KPK_SIZE; ++i) values[i] = initial_value(KpkPosition(i));

  for (bool resolved = true; resolved;) {
    resolved = false;
    for (int i = 0; i < KPK_SIZE; ++i) {
      if (values[i] != UNDECIDED) continue;
      const KpkPosition p(i);
      values[i] = p.weak_to_move ? weak_side_value(values, p) : strong_side_value(values, p);
      resolved |= values[i] != UNDECIDED;
    }
  }

  for (uint64_t& word : kpk_bitbase) word = 0;
  for (int i = 0; i < KPK_SIZE; ++i)
    if (values[i] == WIN) kpk_bitbase[i / 64] |= uint64_t(1) << (i % 64);
}

bool kpk_is_draw(const Board& b) {
  const Square pawn_square = lsb(b.by_type[PAWN]);
  const Color strong = color_on(b, pawn_square);
  // Mirror to a White pawn, then to files a to d.
  const int flip_ranks = strong == WHITE ? 0 : 56;
  const int flip_files = file_of(pawn_square) >= 4 ? 7 : 0;
  const int flip = flip_ranks ^ flip_files;
  const int index = kpk_index(b.king_sq[strong] ^ flip, b.king_sq[strong ^ 1] ^ flip, b.turn != strong, pawn_square ^ flip);
  return !(kpk_bitbase[index / 64] >> (index % 64) & 1);
}
