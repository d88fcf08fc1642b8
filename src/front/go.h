// The "go" command: its limits, and the search it starts.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "search/limits.h"
#include "search/score.h"

struct Board;
struct UciSession;

// The longest mate a score names: a mate given at ply p scores MATE_SCORE - p,
// with p odd and at most MAX_PLY. "go mate" asks for no more.
constexpr int32_t MAX_MATE_MOVES = (MAX_PLY + 1) / 2;
static_assert(2 * MAX_MATE_MOVES - 1 <= MAX_PLY);

// Whether the limits end the search by themselves: not "go infinite", and a
// clock, a time, a depth, a node count or a mate to find.
bool has_limit(const SearchLimits& limits);

// The limits the words of a "go" ask for, for the side to move of the Board,
// and what of them was not understood: a word that is no limit, no legal
// move after "searchmoves", or a limit without a whole number in its range
// (at least 1 for movetime, nodes and mate, 0 for movestogo; a depth below 1
// searches nothing). The
// limits read are kept; the mate count is kept from 0 (no limit) to
// MAX_MATE_MOVES.
struct GoLimits {
  SearchLimits limits;
  std::string problem;  // for an info line: what was not understood and what the search has; empty when all was
};
GoLimits read_limits(const Board& b, std::istream& words);

// Starts the search the words ask for, which writes its info lines and its
// "bestmove" from its own thread; the "stop" and "ponderhit" kept for this
// "go" act on it at once.
void go_command(UciSession& session, std::istream& words);
