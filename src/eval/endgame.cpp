// Drawish material, the rook pawn with the wrong bishop, and the drive of the
// lone king into the right corner against bishop and knight.
#include <algorithm>
#include <array>

#include "eval/terms.h"

namespace {

constexpr int DRAWISH_SCALE = 12;
constexpr int DRAW_SCALE = 8;

// Pawnless material that mates by force, indexed by the colour holding it.
constexpr uint64_t BASIC_MATES[][2] = {
    {BARE_KINGS | material_count(WHITE, ROOK), BARE_KINGS | material_count(BLACK, ROOK)},
    {BARE_KINGS | material_count(WHITE, QUEEN), BARE_KINGS | material_count(BLACK, QUEEN)},
    {BARE_KINGS | material_count(WHITE, BISHOP, 2), BARE_KINGS | material_count(BLACK, BISHOP, 2)},
    {KBNK[WHITE], KBNK[BLACK]},
};

constexpr int KBNK_CORNER_WEIGHT = 32;

// By the bishop's square colour (0 light, 1 dark): how near s is to the long
// diagonal whose corners that bishop cannot cover, 7 on it.
constexpr auto kbnk_corner = [] {
  std::array<std::array<int, 64>, 2> nearness{};
  for (Square s = 0; s < 64; ++s) {
    const int r = rank_of(s), f = file_of(s);
    nearness[0][s] = 7 - abs_diff(r, f);
    nearness[1][s] = std::min(r + f, 14 - r - f);
  }
  return nearness;
}();

// The whole key must match, so one extra unit on either side, even an enemy pawn, makes this
// false.
bool is_basic_mate(uint64_t material) {
  return std::any_of(std::begin(BASIC_MATES), std::end(BASIC_MATES),
                     [&](const uint64_t(&keys)[2]) { return material == keys[WHITE] || material == keys[BLACK]; });
}

// The side whose advantage the scale would reduce.
Color side_ahead(const Board& b) {
  const int white = b.st->psq[WHITE].eg, black = b.st->psq[BLACK].eg;
  return white == black ? b.turn : white > black ? WHITE : BLACK;
}

}  // namespace

ScaleCause compute_scale(EvalContext& ctx) {
  const Board& b = *ctx.board;
  const uint64_t material = b.st->material_key;
  const Color s = side_ahead(b);
  if (!pieces(b, s, PAWN)) {
    // Two bishops on one colour are a dead draw, not the basic mate their count suggests.
    const bool mates = is_basic_mate(material) && !insufficient_material(b);
    ctx.scale = mates ? FULL_SCALE : DRAW_SCALE;
    return mates ? ScaleCause::PAWNLESS_MATE : ScaleCause::PAWNLESS;
  }
  const Bitboard bishops = b.by_type[BISHOP];
  if (count_of(material, WHITE, BISHOP) == 1 && count_of(material, BLACK, BISHOP) == 1 && (bishops & light_squares) &&
      (bishops & dark_squares)) {
    const bool pieces_besides = b.by_color[s] & (b.by_type[KNIGHT] | b.by_type[ROOK] | b.by_type[QUEEN]);
    ctx.scale = pieces_besides ? DRAWISH_SCALE : DRAW_SCALE;
    return pieces_besides ? ScaleCause::OPPOSITE_BISHOPS_AND_PIECES : ScaleCause::OPPOSITE_BISHOPS;
  }
  return ScaleCause::NONE;
}

bool kbpk_is_draw(const Board& b) {
  const Square pawn = lsb(b.by_type[PAWN]);
  const Color strong = color_on(b, pawn), weak = strong ^ 1;
  if (file_of(pawn) != 0 && file_of(pawn) != 7) return false;
  const Square corner = make_square(file_of(pawn), strong == WHITE ? 7 : 0);
  const bool corner_light = light_squares & bit(corner);
  const bool bishop_light = light_squares & b.by_type[BISHOP];
  if (bishop_light == corner_light) return false;
  if (distance[b.king_sq[strong]][corner] - (b.turn == strong) <= distance[b.king_sq[weak]][corner]) return false;
  // With the pawn three steps from the corner, a lone king four steps away holds only when it is
  // on move: 4 - 1 <= 3.
  return distance[b.king_sq[weak]][corner] - (b.turn == weak) <= distance[pawn][corner];
}

void eval_kbnk(EvalContext& ctx) {
  const Board& b = *ctx.board;
  const Color weak = b.st->material_key == KBNK[WHITE] ? BLACK : WHITE;
  const int row = light_squares & b.by_type[BISHOP] ? 0 : 1;
  // Ranges from -128 in a corner of the bishop's colour to +96 in one of the other colour.
  ctx.acc[weak].eg += (kbnk_corner[row][b.king_sq[weak]] - 4) * KBNK_CORNER_WEIGHT;
}
