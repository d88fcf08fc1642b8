#!/usr/bin/env bash
# Fuzzes the command loop with libFuzzer for a bounded time (seconds, default
# 60), starting from the committed seed corpus. New inputs go to a scratch
# directory; a failing input is kept in build-fuzz/ and should be added to
# tools/fuzz/regressions/ once fixed. The compiler is $CXX when set, else
# clang 19 (the set-up command's), installed here with its libFuzzer and
# sanitizer run-time libraries (libclang-rt-19-dev): GCC has no libFuzzer.
# Usage: tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

tools/install-deps.sh clang-19 libclang-rt-19-dev llvm-19 cmake make
compiler=$(command -v "${CXX:-clang++-19}")
# Its reports name the source lines through the symbolizer of clang 19.
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-19)}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARIN_FUZZ=ON \
  -DKELVARIN_TESTS=OFF
cmake --build build-fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target uci_fuzzer

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd build-fuzz
status=0
./uci_fuzzer -max_total_time="$seconds" -max_len=4096 -timeout=20 -print_final_stats=1 \
  "$scratch" ../tools/fuzz/corpus ../tools/fuzz/regressions >fuzz.log 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 fuzz.log
  echo "fuzz: libFuzzer found a failure (exit $status); see build-fuzz/fuzz.log" >&2
  exit "$status"
fi
grep -E '^Done' fuzz.log
