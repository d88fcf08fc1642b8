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

// Moves are written as in `root`, the position searched.
class InfoLines final : public SearchReporter {
 public:
  // For "go": the current moves after CURRENT_MOVE_SHOWN_MS, and the
  // "bestmove" line, just before which `answered` is notified.
  InfoLines(UciOutput& out, const Board& root, Wakeup& answered) : out_(out), root_(root), answered_(&answered) {}
  // For bench, which must print the same lines however long it takes: no
  // current moves, and no answer.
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
};
