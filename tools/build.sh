#!/usr/bin/env bash
# Builds the engine for speed in build/, for this machine's processor
# (KELVARIN_ARCH auto, see CMakeLists.txt): an instrumented engine in
# build-pgo/ first, trained on the bench and the perft self-test, then build/
# optimised by what the training counted (profile-guided optimisation). Where
# the compiler cannot do that (it takes GCC 11 or later, or clang with its
# llvm-profdata), build/ is a plain Release build.
# The compiler is the one tools/compiler.sh picks: $CXX when set, else the
# newest clang installed with its llvm-profdata (clang++-19 before clang++;
# its engine is the faster, see README.md), else g++.
# Arguments go to CMake for both builds, e.g. -DKELVARIN_ARCH=x86-64-v2 for an
# engine to be copied to other machines, or -DKELVARIN_REQUIRE_TESTS=ON.
# The number of build jobs is CMAKE_BUILD_PARALLEL_LEVEL, else every processor.
# Usage: tools/build.sh [CMake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
options=(-DCMAKE_BUILD_TYPE=Release -DKELVARIN_ARCH=auto "$@")
profiles=$PWD/build-pgo/profiles

compiler=$(tools/compiler.sh)
options=(-DCMAKE_CXX_COMPILER="$compiler" "${options[@]}")
# A build directory set up with another compiler starts afresh.
for dir in build-pgo build; do
  if [ -f "$dir/CMakeCache.txt" ] &&
    [ "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")" != "$compiler" ]; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
done

# Configured without profiles first: CMake finds out whether the compiler can
# use them. A folder already set up for training by this compiler could, so
# it is not switched off and on again, which would compile it all anew.
training=(-DKELVARIN_TESTS=OFF -DKELVARIN_REQUIRE_TESTS=OFF)
if ! grep -qx 'KELVARIN_PGO:STRING=GENERATE' build-pgo/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build-pgo "${options[@]}" "${training[@]}" -DKELVARIN_PGO=OFF >/dev/null
fi
if ! grep -qx 'KELVARIN_PGO_SUPPORTED:INTERNAL=ON' build-pgo/CMakeCache.txt; then
  echo "build.sh: this compiler cannot optimise by profiles (GCC 11 or later can, and clang with llvm-profdata): a plain Release build"
  cmake -S . -B build "${options[@]}" -DKELVARIN_PGO=OFF
  cmake --build build -j "$jobs"
  exit 0
fi
cmake -S . -B build-pgo "${options[@]}" "${training[@]}" -DKELVARIN_PGO=GENERATE -DKELVARIN_PGO_DIR="$profiles" >/dev/null
cmake --build build-pgo -j "$jobs" --target kelvarin

# An instrumented engine that has not changed since its training would count
# the same again: its profiles are kept, and so are build/'s objects, which
# a new training compiles anew.
if [ "$profiles/trained" -nt build-pgo/kelvarin ]; then
  echo "build.sh: the profiles of $profiles still fit the instrumented engine"
else
  # Profiles from an older build would be merged into the new counts.
  rm -rf "$profiles"
  build-pgo/kelvarin bench >/dev/null
  build-pgo/kelvarin perft >/dev/null
  # clang's counts come one file per process; its USE build reads them merged.
  if compgen -G "$profiles/*.profraw" >/dev/null; then
    profdata=$(sed -n 's/^KELVARIN_PROFDATA:FILEPATH=//p' build-pgo/CMakeCache.txt)
    "$profdata" merge -output="$profiles/kelvarin.profdata" "$profiles"/*.profraw
  fi
  touch "$profiles/trained"
fi

cmake -S . -B build "${options[@]}" -DKELVARIN_PGO=USE -DKELVARIN_PGO_DIR="$profiles"
cmake --build build -j "$jobs"
