// The search driver: iterative deepening with aspiration windows at the root.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "front/go.h"

// Searches the Board within the limits, printing an "info" line per search of
// the root. Returns the best move in the low 16 bits and the move to ponder on
// in the high 16 bits (0 for none). The Board is left as it was given.
uint32_t search_position(Board& b, const SearchLimits& limits);
