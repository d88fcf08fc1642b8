// "info" lines: the score in centipawns or moves to mate, the counts, the
// pv; and the "bestmove" line.
#include "front/info_lines.h"

#include <cstdlib>
#include <string>

#include "board/board.h"
#include "front/input.h"
#include "front/output.h"

namespace {

std::string score_text(int score) {
  if (std::abs(score) < MATE_RANGE) return "cp " + std::to_string(score);
  const int moves = score > 0 ? (MATE_SCORE + 1 - score) / 2 : (-MATE_SCORE - 1 - score) / 2;
  return "mate " + std::to_string(moves);
}

std::string counts_text(const SearchCounts& counts) {
  std::string text = " nodes " + std::to_string(counts.nodes) + " nps " + std::to_string(counts.nps) +
                     " hashfull " + std::to_string(counts.hashfull);
  if (counts.tb_hits) text += " tbhits " + std::to_string(*counts.tb_hits);
  return text + " time " + std::to_string(counts.time_ms);
}

}  // namespace

void InfoLines::line(const LineReport& report) {
  const bool bound = report.bound != Bound::Exact;
  if (answered_ && bound && report.role == LineRole::Progress && report.counts.time_ms < BOUND_LINES_SHOWN_MS) return;
  // The answer's line stands last already unless a bound was written after it.
  if (report.role == LineRole::Reminder && !bound_shown_last_) return counts(report.counts);
  bound_shown_last_ = bound;
  std::string text = "info depth " + std::to_string(report.depth) + " seldepth " + std::to_string(report.seldepth) +
                     " multipv " + std::to_string(report.multipv) + " score " + score_text(report.score);
  if (report.bound == Bound::Lower) text += " lowerbound";
  if (report.bound == Bound::Upper) text += " upperbound";
  if (show_wdl_)
    text += " wdl " + std::to_string(report.wdl.win) + ' ' + std::to_string(report.wdl.draw) + ' ' +
            std::to_string(report.wdl.loss);
  text += counts_text(report.counts);
  if (!report.pv.empty()) {
    text += " pv";
    for (const Move m : report.pv) text += ' ' + move_to_text(root_, m);
  }
  out_.line(text);
}

void InfoLines::counts(const SearchCounts& counts) { out_.line("info" + counts_text(counts)); }

void InfoLines::current_move(const CurrentMoveReport& report) {
  if (!answered_ || report.time_ms < CURRENT_MOVE_SHOWN_MS) return;
  out_.line("info depth " + std::to_string(report.depth) + " currmove " + move_to_text(root_, report.move) +
            " currmovenumber " + std::to_string(report.number));
}

void InfoLines::no_move(bool checkmated) {
  out_.line(std::string("info depth 0 score ") + (checkmated ? "mate 0" : "cp 0"));
}

void InfoLines::best_move(Move best, Move ponder) {
  if (!answered_) return;
  // With no legal move at all, the null move of the protocol.
  std::string text = "bestmove " + (best ? move_to_text(root_, best) : std::string("0000"));
  if (ponder) text += " ponder " + move_to_text(root_, ponder);
  // The loop hears first: the GUI may answer the line at once, and what it
  // sends then belongs after the search, not to it.
  answered_->notify();
  out_.line(text);
}
