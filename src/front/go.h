// The "go" command, its search limits and the time allocation.
#pragma once

#include <cstdint>
#include <istream>

#include "board/board.h"

struct EngineOptions;

// What one "go" asks for; zero means no limit of that kind.
struct SearchLimits {
  int32_t time = 0;  // milliseconds left on the side to move's clock
  int32_t inc = 0;   // its increment per move
  int32_t movetime = 0;
  int32_t depth = 0;
  int32_t movestogo = 0;
  uint64_t nodes = 0;
  int32_t contempt = 0;  // how much the side to move dislikes a draw
  bool ponder = false;
  bool infinite = false;  // the answer waits for "stop"
};

// Milliseconds from the search start: [0] the normal budget, [1] the extended
// one for unstable iterations. 0: no time limit.
extern int32_t time_budgets[2];

void allocate_time(const SearchLimits& limits);

// The node budget that stands for a strength of `elo`.
uint64_t strength_node_budget(int32_t elo);

// Searches the Board with the limits of the words and prints "bestmove".
// Under the strength limit a node budget replaces the depth and node limits;
// the clock, "movetime", "infinite" and "ponder" keep their meaning.
void go_command(Board& b, EngineOptions& options, std::istream& words);
