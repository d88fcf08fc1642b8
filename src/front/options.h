// The engine's UCI options: the record of their values and the table that
// announces and sets them.
#pragma once

#include <cstdint>
#include <istream>
#include <span>

#include "front/option_table.h"

// A default-constructed record holds every option's default.
struct EngineOptions {
  int32_t Hash = 16;  // megabytes, applied when the table is next sized
  int32_t Contempt = 25;
  bool Ponder = false;
  bool UCI_LimitStrength = false;
  int32_t UCI_Elo = 1500;
};

constexpr int32_t HASH_MIN = 1, HASH_MAX = 8192;
constexpr int32_t CONTEMPT_MIN = 0, CONTEMPT_MAX = 100;
constexpr int32_t ELO_MIN = 1500, ELO_MAX = 2700;

// Every option, in the order "uci" announces them.
std::span<const UciOption<EngineOptions>> engine_options();

// The words after "setoption", applied to the record.
void setoption_command(EngineOptions& options, std::istream& words);

// Sizes the transposition table to Hash megabytes. When that much cannot be
// had, halves it until it can and says so; Hash then holds the size in use.
void size_table_to_hash(EngineOptions& options);
