// The "eval" command's table of the evaluation's terms.
#pragma once

#include <iosfwd>

#include "board/board.h"
#include "eval/eval.h"

// Each term the evaluation computed, by colour and phase, with White's less
// Black's; then the phase, the blend, the scale and any special ending down
// to the side to move's view, and what the search adds to it: the loss its
// hanging pieces may cost and the tempo. The lines add up to the value the
// search gives the position.
void print_eval_terms(std::ostream& out, const Board& b, const EvalBreakdown& terms);
