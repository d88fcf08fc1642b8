// The engine's UCI options: the record of their values and the table that
// announces and sets them.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>

#include "front/option_table.h"
#include "search/limits.h"

struct Engine;

// A default-constructed record holds every option's default.
struct EngineOptions {
  int32_t Hash = 16;    // megabytes, applied at the next "isready" or "go"
  int32_t Threads = 1;  // applied at the next "isready" or "go"
  int32_t Contempt = 25;
  bool Ponder = false;
  bool UCI_LimitStrength = false;
  int32_t UCI_Elo = 1500;
  int32_t MultiPV = 1;
  int32_t Move_Overhead = 0;  // milliseconds
  bool UCI_Chess960 = false;  // applied at the next "position"
  std::string SyzygyPath = "";  // folders separated by ':', loaded when set
  int32_t SyzygyProbeDepth = SYZYGY_PROBE_DEPTH;
  bool Syzygy50MoveRule = true;
  int32_t SyzygyProbeLimit = SYZYGY_PROBE_PIECES;
};

constexpr int32_t HASH_MIN = 1, HASH_MAX = 8192;
constexpr int32_t THREADS_MIN = 1, THREADS_MAX = 1024;
constexpr int32_t MULTIPV_MIN = 1, MULTIPV_MAX = 256;
constexpr int32_t MOVE_OVERHEAD_MIN = 0, MOVE_OVERHEAD_MAX = 5000;
constexpr int32_t CONTEMPT_MIN = 0, CONTEMPT_MAX = 100;
constexpr int32_t ELO_MIN = 1500, ELO_MAX = 2700;
constexpr int32_t SYZYGY_PROBE_DEPTH_MIN = 1, SYZYGY_PROBE_DEPTH_MAX = 100;
constexpr int32_t SYZYGY_PROBE_LIMIT_MIN = 0, SYZYGY_PROBE_LIMIT_MAX = SYZYGY_PROBE_PIECES;

using EngineOption = UciOption<EngineOptions, Engine>;

// Every option, in the order "uci" announces them; the tablebase options only
// where the engine was built with the probing library.
std::span<const EngineOption> engine_options();

// The words after "setoption", applied to the engine's options.
void setoption_command(Engine& engine, std::istream& words);

// Gives the table and the search threads the sizes the options ask for. When
// the table cannot have Hash megabytes, halves it until it can and says so;
// Hash then holds the size in use.
void apply_sizes(Engine& engine);
