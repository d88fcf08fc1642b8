// Static evaluation, from the side to move's point of view.
#pragma once

#include "board/board.h"

// Builds the evaluation's start-up tables; runs once, after init_psq().
void init_eval_tables();

int evaluate(const Board& b);
// Starts loading what evaluate(b) will read from memory: its cached pawn terms.
void prefetch_evaluation(const Board& b);
