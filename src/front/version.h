// The engine's name and version, as the UCI "id name" line and --version give them.
#pragma once

inline constexpr const char ENGINE_ID[] = "Kelvarin " KELVARIN_VERSION;
