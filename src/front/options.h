// The engine's UCI options, process-wide, with their announced ranges.
#pragma once

#include <cstdint>

extern int32_t Hash;  // megabytes
extern int32_t Contempt;
extern bool Ponder;
extern bool UCI_LimitStrength;
extern int32_t UCI_Elo;

constexpr int32_t HASH_MIN = 1, HASH_MAX = 8192;
constexpr int32_t CONTEMPT_MIN = 0, CONTEMPT_MAX = 100;
constexpr int32_t ELO_MIN = 1500, ELO_MAX = 2700;
