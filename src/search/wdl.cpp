// The win/draw/loss model: the chance of a win is a logistic curve of the
// score whose centre and width follow the material; a loss is the other
// side's win, a draw the rest.
#include "search/wdl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "search/score.h"

namespace {

constexpr int MATERIAL_WEIGHT[5] = {1, 3, 3, 5, 9};

// Fitted by tools/wdl_fit.py to 541152 positions (ply 16 on, |score| up to
// 1500, no mates) of 3600 self-play games of tools/wdl_games.py: 100000 nodes
// a move, one thread, Hash 16, default options, openings from
// tools/openings.epd and 4 to 8 random plies. The centre a is a quartic in
// m = material / 78 (the start), the width b a constant, both in centipawns;
// below 10 the curves are held where they are at 10, and a stays above 0 over
// the range, so a win and a loss never sum past certainty.
constexpr int MATERIAL_MIN = 10, MATERIAL_MAX = 78;
constexpr double MATERIAL_SCALE = 78.0;
constexpr std::array<double, 5> CENTRE = {561.217935, -3252.296871, 8027.276857, -8578.803323, 3301.252408};
constexpr double WIDTH = 66.556263;

double centre(double m) {
  double a = 0;
  for (auto c = CENTRE.rbegin(); c != CENTRE.rend(); ++c) a = a * m + *c;
  return a;
}

double win_chance(int score, double m) { return 1.0 / (1.0 + std::exp(-(score - centre(m)) / WIDTH)); }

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
