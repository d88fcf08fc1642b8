// What the command loop keeps from one command to the next besides the
// engine: the options as the GUI set them, the input, the output, and the
// search's reports.
#pragma once

#include "engine/engine.h"
#include "front/info_lines.h"
#include "front/options.h"
#include "front/output.h"
#include "front/uci_input.h"

struct UciSession {
  // The engine is set to the start position and the default options.
  UciSession(Engine& engine, UciOutput& out, int input = platform::STANDARD_INPUT);
  UciSession(const UciSession&) = delete;
  UciSession& operator=(const UciSession&) = delete;

  Engine& engine;
  UciOutput& out;
  EngineOptions options;
  UciInput input;
  InfoLines info;  // the reports of each "go"
};
