// The search's reports written as the protocol's "info" lines.
#pragma once

#include <ostream>

#include "search/report.h"

struct Board;

class InfoLines final : public SearchReporter {
 public:
  // Moves are written as in `root`, the position searched. Current moves are
  // written only with `current_moves`: a bench must print the same lines
  // however long it takes.
  InfoLines(std::ostream& out, const Board& root, bool current_moves)
      : out_(out), root_(root), current_moves_(current_moves) {}

  void line(const LineReport& report) override;
  void counts(const SearchCounts& counts) override;
  void current_move(const CurrentMoveReport& report) override;
  void no_move(bool checkmated) override;

 private:
  void write_counts(const SearchCounts& counts);

  std::ostream& out_;
  const Board& root_;
  bool current_moves_;
};
