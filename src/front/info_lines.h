// The search's reports written as the protocol's "info" lines.
#pragma once

#include <cstdint>
#include <string>

#include "search/report.h"

struct Board;
class UciOutput;
class Wakeup;

// Before this the root's current move is not shown, so that fast games are
// not flooded with lines.
constexpr int64_t CURRENT_MOVE_SHOWN_MS = 3000;
// Before this the bounds of searches that failed their aspiration window are
// not shown: most come in a search's first moments, where a few milliseconds
// may print ten of them, and a GUI may record one as the move's score.
constexpr int64_t BOUND_LINES_SHOWN_MS = 3000;

// Moves are written as in `root`, the position searched.
class InfoLines final : public SearchReporter {
 public:
  // For "go": the current moves after CURRENT_MOVE_SHOWN_MS, the bound lines
  // after BOUND_LINES_SHOWN_MS, and the "bestmove" line, just before which
  // `answered` is notified.
  InfoLines(UciOutput& out, const Board& root, Wakeup& answered) : out_(out), root_(root), answered_(&answered) {}
  // For bench, which must print the same lines however long it takes: every
  // bound line, no current moves, and no answer.
  InfoLines(UciOutput& out, const Board& root) : out_(out), root_(root), answered_(nullptr) {}

  void line(const LineReport& report) override;
  void counts(const SearchCounts& counts) override;
  void current_move(const CurrentMoveReport& report) override;
  void no_move(bool checkmated) override;
  void best_move(Move best, Move ponder) override;

  // Whether the lines carry "wdl W D L" after the score and its bound.
  void show_wdl(bool shown) { show_wdl_ = shown; }

 private:
  UciOutput& out_;
  const Board& root_;
  Wakeup* const answered_;
  bool show_wdl_ = false;
  bool bound_shown_last_ = false;  // the last score line written was a bound
};
