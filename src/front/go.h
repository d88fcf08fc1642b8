// The "go" command: its limits, the search and the "bestmove" line.
#pragma once

#include <cstdint>
#include <istream>

#include "search/limits.h"

struct Board;
struct Engine;

// The limits the words of a "go" ask for, for the side to move of the Board.
SearchLimits read_limits(const Board& b, std::istream& words);

// The node budget that stands for a strength of `elo`.
uint64_t strength_node_budget(int32_t elo);

// Searches the engine's position with the limits of the words and prints
// "bestmove". Under the strength limit a node budget replaces the depth and
// node limits; the clock, "movetime", "infinite" and "ponder" keep their
// meaning. False when "quit" arrived (or the input ended) meanwhile.
bool go_command(Engine& engine, std::istream& words);
