// The engine's UCI options: the record of their values and the table that
// announces and sets them.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>

#include "front/option_table.h"
#include "engine/engine.h"

struct UciSession;

// The options' values: the engine's configuration and what the command loop
// applies itself. A default-constructed record holds every option's default.
struct EngineOptions : EngineConfig {
  int32_t hash = DEFAULT_HASH_MB;  // applied at the next "isready" or "go"
  int32_t threads = 1;             // applied at the next "isready" or "go"
  bool ponder = false;
  bool show_wdl = false;  // info lines carry "wdl W D L" after the score
  std::string syzygy_path = "";  // folders separated by ':' (';' on Windows), loaded when set
};

constexpr int32_t HASH_MIN = 1, HASH_MAX = 8192;
constexpr int32_t THREADS_MIN = 1, THREADS_MAX = 1024;
constexpr int32_t MULTIPV_MIN = 1, MULTIPV_MAX = 256;
constexpr int32_t MOVE_OVERHEAD_MIN = 0, MOVE_OVERHEAD_MAX = 5000;
constexpr int32_t CONTEMPT_MIN = 0, CONTEMPT_MAX = 100;
constexpr int32_t SYZYGY_PROBE_DEPTH_MIN = 1, SYZYGY_PROBE_DEPTH_MAX = 100;
constexpr int32_t SYZYGY_PROBE_LIMIT_MIN = 0, SYZYGY_PROBE_LIMIT_MAX = SYZYGY_PROBE_PIECES;

using EngineOption = UciOption<EngineOptions, UciSession>;

// Every option, in the order "uci" announces them; the tablebase options only
// where the engine was built with the probing library.
std::span<const EngineOption> engine_options();

// The words after "setoption", applied to the options and the engine's configuration.
void setoption_command(UciSession& session, std::istream& words);

// Gives the engine's table and search threads the sizes the options ask for.
// What cannot be had is halved until it can, and said; the options then hold
// the sizes in use.
void apply_sizes(UciSession& session);
