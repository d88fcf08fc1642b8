// What a search tells whoever started it while it runs, as plain values: the
// front end writes them as protocol text, a test may keep them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "bitboard/types.h"
#include "search/tt.h"
#include "search/wdl.h"

// The counts a search has reached.
struct SearchCounts {
  uint64_t nodes = 0;  // over all threads
  uint64_t nps = 0;
  int hashfull = 0;  // permille of the table in use
  std::optional<uint64_t> tb_hits;  // only where the tables are probed
  int64_t time_ms = 0;
};

// Why a line is reported.
enum class LineRole : uint8_t {
  Progress,  // an iteration's line, or the bound of a search that failed its aspiration window
  Answer,    // the line an ended search answers with, found since its last iteration
  Reminder,  // the last iteration's best line, which the answer plays: needed again after bound lines
};

// One line of the root: its best score and the moves that lead to it. Where
// the tables cover the root, the score is their result for the line's first
// move (a draw 0, a win or loss in the tablebase band) unless the search has
// found a mate, and exact.
struct LineReport {
  int depth = 0;
  int seldepth = 0;
  int multipv = 1;  // the line's rank, from 1
  int score = 0;
  Bound bound = Bound::Exact;  // Lower: the search failed high, Upper: low
  WinDrawLoss wdl;             // what the score means for the result
  SearchCounts counts;
  std::span<const Move> pv;  // valid during the call only
  LineRole role = LineRole::Progress;
};

// The root move being searched, its place in the list from 1, and the
// milliseconds since the search started.
struct CurrentMoveReport {
  int depth = 0;
  Move move = 0;
  int number = 0;
  int64_t time_ms = 0;
};

// Called by the main searcher's thread only, one call at a time.
class SearchReporter {
 public:
  virtual void line(const LineReport& report) = 0;
  // A search that ended with nothing newer to report than its counts.
  virtual void counts(const SearchCounts& counts) = 0;
  virtual void current_move(const CurrentMoveReport& report) = 0;
  // The root has no legal move: checkmated, or else stalemated.
  virtual void no_move(bool checkmated) = 0;
  // The answer, the search's last report: a legal move of the root, or 0
  // when there is none, and the reply expected to it, or 0.
  virtual void best_move(Move best, Move ponder) = 0;

 protected:
  ~SearchReporter() = default;
};
