// The engine as the command loop keeps it from one command to the next.
#pragma once

#include "board/board.h"
#include "front/options.h"
#include "search/threads.h"
#include "search/tt.h"

struct Engine {
  Board board;
  EngineOptions options;
  TranspositionTable table;
  SearchThreads threads;
};
