#!/usr/bin/env bash
# Builds the engine for speed in build/, for this machine's processor
# (KELVARIN_ARCH auto, see CMakeLists.txt): an instrumented engine in
# build-pgo/ first, trained on the bench and the perft self-test, then build/
# optimised by what the training counted (profile-guided optimisation). Where the compiler cannot do that (it takes
# GCC 11 or later), build/ is a plain Release build.
# Arguments go to CMake for both builds, e.g. -DKELVARIN_ARCH=x86-64-v2 for an
# engine to be copied to other machines, or -DKELVARIN_REQUIRE_TESTS=ON.
# The number of build jobs is CMAKE_BUILD_PARALLEL_LEVEL, else every processor.
# Usage: tools/build.sh [CMake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
options=(-DCMAKE_BUILD_TYPE=Release -DKELVARIN_ARCH=auto "$@")
profiles=$PWD/build-pgo/profiles

# Configured without profiles first: CMake finds out whether the compiler can use them.
cmake -S . -B build-pgo "${options[@]}" -DKELVARIN_TESTS=OFF -DKELVARIN_REQUIRE_TESTS=OFF -DKELVARIN_PGO=OFF >/dev/null
if ! grep -qx 'KELVARIN_PGO_SUPPORTED:INTERNAL=ON' build-pgo/CMakeCache.txt; then
  echo "build.sh: this compiler cannot optimise by profiles (GCC 11 or later can): a plain Release build"
  cmake -S . -B build "${options[@]}" -DKELVARIN_PGO=OFF
  cmake --build build -j "$jobs"
  exit 0
fi
cmake -S . -B build-pgo -DKELVARIN_PGO=GENERATE -DKELVARIN_PGO_DIR="$profiles" >/dev/null
cmake --build build-pgo -j "$jobs" --target kelvarin

# Profiles from an older build would be merged into the new counts.
rm -rf "$profiles"
build-pgo/kelvarin bench >/dev/null
build-pgo/kelvarin perft >/dev/null
touch "$profiles/trained"

cmake -S . -B build "${options[@]}" -DKELVARIN_PGO=USE -DKELVARIN_PGO_DIR="$profiles"
cmake --build build -j "$jobs"
