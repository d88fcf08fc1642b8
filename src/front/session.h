// What the command loop keeps from one command to the next besides the
// engine: the options as the GUI set them, the input, the output, and the
// search's reports.
#pragma once

#include "engine/engine.h"
#include "front/info_lines.h"
#include "front/input.h"
#include "front/options.h"
#include "front/output.h"

struct UciSession {
  // The engine is set to the start position and the default options.
  UciSession(Engine& engine, UciOutput& out, int input = STDIN_FILENO);
  UciSession(const UciSession&) = delete;
  UciSession& operator=(const UciSession&) = delete;

  Engine& engine;
  UciOutput& out;
  EngineOptions options;
  LineReader reader;
  Wakeup search_answered;  // the search has written its bestmove
  InfoLines info;          // the reports of each "go"
  bool searching = false;  // a "go" has started a search the loop has not seen answer
  // What the end of input does to the running search: one that ends by its
  // limits runs on, one that waits for "stop" or "ponderhit" stops at once.
  bool search_has_limit = false;  // its limits end it (not "go infinite")
  bool pondering = false;         // no "ponderhit" has come since "go ponder"
};
