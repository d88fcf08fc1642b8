// "info" lines: the score in centipawns or moves to mate, the counts, the pv.
#include "front/info_lines.h"

#include <cstdlib>
#include <string>

#include "board/board.h"

namespace {

std::string score_text(int score) {
  if (std::abs(score) < MATE_RANGE) return "cp " + std::to_string(score);
  const int moves = score > 0 ? (MATE_SCORE + 1 - score) / 2 : (-MATE_SCORE - 1 - score) / 2;
  return "mate " + std::to_string(moves);
}

}  // namespace

void InfoLines::write_counts(const SearchCounts& counts) {
  out_ << " nodes " << counts.nodes << " nps " << counts.nps << " hashfull " << counts.hashfull;
  if (counts.tb_hits) out_ << " tbhits " << *counts.tb_hits;
  out_ << " time " << counts.time_ms;
}

void InfoLines::line(const LineReport& report) {
  out_ << "info depth " << report.depth << " seldepth " << report.seldepth << " multipv " << report.multipv
       << " score " << score_text(report.score);
  if (report.bound == Bound::Lower) out_ << " lowerbound";
  if (report.bound == Bound::Upper) out_ << " upperbound";
  write_counts(report.counts);
  if (!report.pv.empty()) {
    out_ << " pv";
    for (const Move m : report.pv) out_ << ' ' << move_to_text(root_, m);
  }
  out_ << std::endl;
}

void InfoLines::counts(const SearchCounts& counts) {
  out_ << "info";
  write_counts(counts);
  out_ << std::endl;
}

void InfoLines::current_move(const CurrentMoveReport& report) {
  if (!current_moves_) return;
  out_ << "info depth " << report.depth << " currmove " << move_to_text(root_, report.move) << " currmovenumber "
       << report.number << std::endl;
}

void InfoLines::no_move(bool checkmated) {
  out_ << "info depth 0 score " << (checkmated ? "mate 0" : "cp 0") << std::endl;
}
