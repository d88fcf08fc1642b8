// Perft's counts as text: the "perft N" command's and the "perft" batch mode's.
#pragma once

#include <iosfwd>

#include "movegen/movegen.h"

// Each root move with its count, one a line; at depth 1 the moves alone.
void print_root_moves(std::ostream& out, const Board& b, const PerftCount& count);

// Each position's FEN, its root moves and its total next to the expected one,
// then the verdict and the speed.
void print_perft_checks(std::ostream& out, const PerftChecksResult& result);
