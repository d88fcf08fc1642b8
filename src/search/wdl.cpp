// The win/draw/loss model: the chance of a win is a logistic curve of the
// score whose centre and width follow the material; a loss is the other
// side's win, a draw the rest.
#include "search/wdl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "search/score.h"

namespace {

constexpr int MATERIAL_WEIGHT[5] = {1, 3, 3, 5, 9};
// The range the fit saw; beyond it the curves are held at its ends.
constexpr int MATERIAL_MIN = 10, MATERIAL_MAX = 78;
constexpr double MATERIAL_SCALE = 58.0;

// Centre and width as polynomials in material / MATERIAL_SCALE, lowest power first.
constexpr double CENTRE[] = {150.0, 0.0, 0.0, 0.0};
constexpr double WIDTH[] = {60.0, 0.0, 0.0, 0.0};

double polynomial(const double (&c)[4], double x) { return ((c[3] * x + c[2]) * x + c[1]) * x + c[0]; }

double win_chance(int score, double m) {
  return 1.0 / (1.0 + std::exp(-(score - polynomial(CENTRE, m)) / polynomial(WIDTH, m)));
}

}  // namespace

int wdl_material(const Board& b) {
  int material = 0;
  for (PieceType t = PAWN; t < KING; ++t) material += MATERIAL_WEIGHT[t] * popcount(b.by_type[t]);
  return material;
}

WinDrawLoss win_draw_loss(int score, int material) {
  if (score >= TB_RANGE) return CERTAIN_WIN;
  if (score <= -TB_RANGE) return CERTAIN_LOSS;
  const double m = std::clamp(material, MATERIAL_MIN, MATERIAL_MAX) / MATERIAL_SCALE;
  int win = int(std::lround(1000 * win_chance(score, m)));
  int loss = int(std::lround(1000 * win_chance(-score, m)));
  // With the centre above 0 the chances sum below 1, but rounding may push
  // them past 1000; the larger gives way, so that a colour flip swaps them.
  if (win + loss > 1000) (win > loss ? win : loss) = 1000 - std::min(win, loss);
  return {win, 1000 - win - loss, loss};
}
