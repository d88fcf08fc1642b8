// Static evaluation, from the side to move's point of view.
#pragma once

#include "board/board.h"

// Builds the evaluation's start-up tables; runs once, after init_psq().
void init_eval_tables();

int evaluate(const Board& b);
