// The engine's UCI options, process-wide, with their announced ranges.
#pragma once

#include <cstdint>
#include <istream>

extern int32_t Hash;  // megabytes
extern int32_t Contempt;
extern bool Ponder;
extern bool UCI_LimitStrength;
extern int32_t UCI_Elo;

constexpr int32_t HASH_MIN = 1, HASH_MAX = 8192;
constexpr int32_t CONTEMPT_MIN = 0, CONTEMPT_MAX = 100;
constexpr int32_t ELO_MIN = 1500, ELO_MAX = 2700;

// The words after "setoption": name, then value. Numbers outside an option's
// range are clamped to it; a value that does not read changes nothing.
void setoption_command(std::istream& words);

// Sizes the transposition table to Hash megabytes. When that much cannot be
// had, halves it until it can and says so; Hash then holds the size in use.
void size_table_to_hash();
