// Sliding attack tables for bishops and rooks, indexed by pext or by magic
// multiplication (see bitboard.h).
#include "bitboard/bitboard.h"

#include <algorithm>

namespace {

#ifndef SLIDERS_BY_PEXT
// clang-format off
constexpr uint64_t bishop_magic[64] = {
  0x2020202020200, 0x2020202020000, 0x4010202000000, 0x4040080000000,
  0x1104000000000, 0x821040000000, 0x410410400000, 0x104104104000,
  0x40404040400, 0x20202020200, 0x40102020000, 0x40400800000,
  0x11040000000, 0x8210400000, 0x4104104000, 0x2082082000,
  0x4000808080800, 0x2000404040400, 0x1000202020200, 0x800802004000,
  0x800400a00000, 0x200100884000, 0x400082082000, 0x200041041000,
  0x2080010101000, 0x1040008080800, 0x208004010400, 0x404004010200,
  0x840000802000, 0x404002011000, 0x808001041000, 0x404000820800,
  0x1041000202000, 0x820800101000, 0x104400080800, 0x20080080080,
  0x404040040100, 0x808100020100, 0x1010100020800, 0x808080010400,
  0x820820004000, 0x410410002000, 0x82088001000, 0x2011000800,
  0x80100400400, 0x1010101000200, 0x2020202000400, 0x1010101000200,
  0x410410400000, 0x208208200000, 0x2084100000, 0x20880000,
  0x1002020000, 0x40408020000, 0x4040404040000, 0x2020202020000,
  0x104104104000, 0x2082082000, 0x20841000, 0x208800,
  0x10020200, 0x404080200, 0x40404040400, 0x2020202020200,
};

// Entry s works only together with rook_shift[s] and the mask relevant_mask() gives for s. Two
// occupancies may share an index only if their attacks are equal, because fill_slider() keeps the
// last set written there.
constexpr uint64_t rook_magic[64] = {
  0x80001020400080, 0x40001000200040, 0x80081000200080, 0x80040800100080,
  0x80020400080080, 0x80010200040080, 0x80008001000200, 0x80002040800100,
  0x800020400080, 0x400020005000, 0x801000200080, 0x800800100080,
  0x800400080080, 0x800200040080, 0x800100020080, 0x800040800100,
  0x208000400080, 0x404000201000, 0x808010002000, 0x808008001000,
  0x808004000800, 0x808002000400, 0x10100020004, 0x20000408104,
  0x208080004000, 0x200040005000, 0x100080200080, 0x80080100080,
  0x40080080080, 0x20080040080, 0x10080800200, 0x800080004100,
  0x204000800080, 0x200040401000, 0x100080802000, 0x80080801000,
  0x40080800800, 0x20080800400, 0x20001010004, 0x800040800100,
  0x204000808000, 0x200040008080, 0x100020008080, 0x80010008080,
  0x40008008080, 0x20004008080, 0x10002008080, 0x4081020004,
  0x204000800080, 0x200040008080, 0x100020008080, 0x80010008080,
  0x40008008080, 0x20004008080, 0x800100020080, 0x800041000080,
  0xfffcddfced714a, 0x7ffcddfced714a, 0x3fffcdffd88096, 0x40810002101,
  0x1000204080011, 0x1000204000801, 0x1000082000401, 0x1fffaabfad1a2,
};

// 64 minus the number of index bits. A bishop on a1 has six relevant squares, b2 to g7, hence 58
// and 64 entries; one on d4 has nine, hence 55 and 512 entries.
constexpr int bishop_shift[64] = {
  58, 59, 59, 59, 59, 59, 59, 58,
  59, 59, 59, 59, 59, 59, 59, 59,
  59, 59, 57, 57, 57, 57, 59, 59,
  59, 59, 57, 55, 55, 57, 59, 59,
  59, 59, 57, 55, 55, 57, 59, 59,
  59, 59, 57, 57, 57, 57, 59, 59,
  59, 59, 59, 59, 59, 59, 59, 59,
  58, 59, 59, 59, 59, 59, 59, 58,
};

// a8, b8, c8 and h8 use one index bit fewer than their masks: their
// multipliers fold the occupancies into half-size segments without harm.
constexpr int rook_shift[64] = {
  52, 53, 53, 53, 53, 53, 53, 52,
  53, 54, 54, 54, 54, 54, 54, 53,
  53, 54, 54, 54, 54, 54, 54, 53,
  53, 54, 54, 54, 54, 54, 54, 53,
  53, 54, 54, 54, 54, 54, 54, 53,
  53, 54, 54, 54, 54, 54, 54, 53,
  53, 54, 54, 54, 54, 54, 54, 53,
  53, 54, 54, 53, 53, 53, 53, 53,
};
// clang-format on
#endif

// Room for every subset of every mask: what pext needs, more than the magics do.
constexpr int BISHOP_TABLE_SIZE = 5248;
// A rook has 12 relevant squares in a corner, 11 elsewhere on the edge and 10 inside: 4 * 4096 +
// 24 * 2048 + 36 * 1024 = 102400.
constexpr int ROOK_TABLE_SIZE = 102400;

// The squares' segments lie back to back in here, and each SliderMagic points at the start of its
// own.
Bitboard bishop_table[BISHOP_TABLE_SIZE];
Bitboard rook_table[ROOK_TABLE_SIZE];

// The relevant occupancy: empty-board attacks without the last square of each ray.
Bitboard relevant_mask(Square s, const Step (&steps)[4]) {
  Bitboard mask = 0;
  // The last square of a ray is left out because a piece there hides nothing behind it. From a1 a
  // rook keeps b1 to g1 and a2 to a7.
  for (Step step : steps)
    for (Square to = step_from(s, step); to != NO_SQUARE && step_from(to, step) != NO_SQUARE; to = step_from(to, step))
      mask |= bit(to);
  return mask;
}

// A square's lookup entry, given its mask and the start of its segment.
using MakeEntry = SliderMagic (*)(Square, Bitboard mask, const Bitboard* segment);

#ifdef SLIDERS_BY_PEXT
// The square is not needed, as the mask alone determines a pext index; the parameter keeps the
// signature of MakeEntry.
SliderMagic pext_entry(Square, Bitboard mask, const Bitboard* segment) { return {mask, segment}; }
constexpr MakeEntry BISHOP_ENTRY = pext_entry, ROOK_ENTRY = pext_entry;
#else
SliderMagic bishop_entry(Square s, Bitboard mask, const Bitboard* segment) {
  return {mask, segment, bishop_magic[s], bishop_shift[s]};
}
SliderMagic rook_entry(Square s, Bitboard mask, const Bitboard* segment) {
  return {mask, segment, rook_magic[s], rook_shift[s]};
}
constexpr MakeEntry BISHOP_ENTRY = bishop_entry, ROOK_ENTRY = rook_entry;
#endif

// Each square's segment ends after the highest index its occupancies reach.
void fill_slider(SliderMagic (&entries)[64], Bitboard* table, const Step (&steps)[4], MakeEntry make_entry) {
  Bitboard* segment_start = table;
  for (Square s = 0; s < 64; ++s) {
    SliderMagic& m = entries[s];
    // The entry has to be complete before the loop below, which calls its index().
    m = make_entry(s, relevant_mask(s, steps), segment_start);
    // Twelve is the most a mask holds: a rook's in a corner.
    Square mask_squares[12];
    int n = 0;
    for (Bitboard b = m.mask; b;) mask_squares[n++] = pop_lsb(b);
    Bitboard segment_length = 0;
    // Bit k of subset stands for mask_squares[k], so counting up to 2^n visits every occupancy of
    // the mask once. The squares were popped lowest first, so with pext the index equals subset.
    for (int subset = 0; subset < (1 << n); ++subset) {
      Bitboard occupancy = 0;
      for (int k = 0; k < n; ++k)
        if (subset & (1 << k)) occupancy |= bit(mask_squares[k]);
      const Bitboard index = m.index(occupancy);
      // With magics several subsets may land on one entry, such as blockers on b1 alone and on b1
      // and c1 for a rook on a1, which both give the same attacks.
      segment_start[index] = walk_attacks(s, occupancy, steps);
      segment_length = std::max(segment_length, index + 1);
    }
    // A lookup masks its occupancy down to one of the subsets tried above, so it never reads past
    // this length, and the next square can start right here.
    segment_start += segment_length;
  }
}

}  // namespace

// Until init_magics() has run, the attacks pointers are null, so no sliding lookup may come before
// it.
SliderMagic bishop_magics[64];
SliderMagic rook_magics[64];

void init_magics() {
  fill_slider(bishop_magics, bishop_table, BISHOP_STEPS, BISHOP_ENTRY);
  fill_slider(rook_magics, rook_table, ROOK_STEPS, ROOK_ENTRY);
}
