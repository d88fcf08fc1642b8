// The "go" command: its limits, the search and the "bestmove" line.
#pragma once

#include <cstdint>
#include <istream>

#include "search/limits.h"
#include "search/score.h"

struct Board;
struct Engine;
class LineReader;

// The longest mate a score names: a mate given at ply p scores MATE_SCORE - p,
// with p odd and at most MAX_PLY. "go mate" asks for no more.
constexpr int32_t MAX_MATE_MOVES = (MAX_PLY + 1) / 2;
static_assert(2 * MAX_MATE_MOVES - 1 <= MAX_PLY);

// The limits the words of a "go" ask for, for the side to move of the Board;
// the mate count is kept from 0 (no limit) to MAX_MATE_MOVES.
SearchLimits read_limits(const Board& b, std::istream& words);

// The node budget that stands for a strength of `elo`.
uint64_t strength_node_budget(int32_t elo);

// Searches the engine's position with the limits of the words and prints
// "bestmove". Under the strength limit a node budget replaces the depth and
// node limits; the clock, "movetime", "infinite" and "ponder" keep their
// meaning. The reader is the command loop's, read while the search runs.
// False when "quit" arrived (or the input ended) meanwhile.
bool go_command(Engine& engine, std::istream& words, LineReader& reader);
