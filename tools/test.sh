#!/usr/bin/env bash
# Builds and runs every test: the Release build made for speed as the README
# builds it (profile-guided, for this machine's processor), with two games
# inside XBoard and the Chess960 perft counts held to stockfish's; the plain
# portable Release engine alone, as built where GoogleTest and the tablebase
# library cannot be found; the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer; the threaded tests under ThreadSanitizer; and a
# minute of fuzzing the command loop.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh cmake make g++ clang llvm clang-19 llvm-19 libfathom-dev libgtest-dev xboard polyglot xvfb xauth stockfish
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

CMAKE_BUILD_PARALLEL_LEVEL=$jobs tools/build.sh -DKELVARIN_REQUIRE_TESTS=ON
(cd build && ctest --output-on-failure --no-tests=error -j "$jobs")

# A fresh machine has no GoogleTest: the README's build must still give the
# engine, and without the tablebase library too, then offering no tablebase
# options. Built as where the compiler cannot use profiles: plain Release, for
# any x86-64-v2 processor, the sliding attacks by magic multiplication.
configured=$(cmake -S . -B build-nogtest -DCMAKE_BUILD_TYPE=Release -DKELVARIN_ARCH=x86-64-v2 -DKELVARIN_TESTS=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DKELVARIN_SYZYGY=OFF)
grep -qx -- '-- GoogleTest not found: the tests are left out' <<<"$configured" ||
  { echo "configuring without GoogleTest did not say the tests are left out:" >&2; echo "$configured" >&2; exit 1; }
grep -qx -- '-- KELVARIN_SYZYGY is off: the engine is built without tablebases' <<<"$configured" ||
  { echo "configuring without tablebases did not say so:" >&2; echo "$configured" >&2; exit 1; }
cmake --build build-nogtest -j "$jobs"
[ "$(build-nogtest/kelvarin --version)" = "$(build/kelvarin --version)" ] &&
  [ "$(echo uci | build-nogtest/kelvarin | tail -n 1)" = uciok ] ||
  { echo "the engine built without GoogleTest does not answer" >&2; exit 1; }
! echo uci | build-nogtest/kelvarin | grep -q Syzygy ||
  { echo "the engine built without tablebases offers their options" >&2; exit 1; }
echo "the engine builds and answers without GoogleTest and without tablebases"
build-nogtest/kelvarin bench | grep '^signature = ' >build-nogtest/bench_signature.txt

# x86-64-v2, whatever the machine: the suite checks the magic lookups here
# when the speed build has pext.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARIN_SANITIZE=ON -DKELVARIN_REQUIRE_TESTS=ON \
  -DKELVARIN_ARCH=x86-64-v2
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ctest --output-on-failure --no-tests=error -j "$jobs")

# The search must take the same path in every build: same bench signature.
for other in build-nogtest build-sanitize; do
  if ! cmp -s build/bench_signature.txt "$other/bench_signature.txt"; then
    echo "bench signatures differ: $(cat build/bench_signature.txt) (build) vs $(cat "$other/bench_signature.txt") ($other)" >&2
    exit 1
  fi
done
echo "bench $(cat build/bench_signature.txt) in the speed, the plain and the sanitizer builds"

# The tests where threads meet, under ThreadSanitizer: the shared table, the
# search's thread against the command loop, and the threaded protocol.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARIN_SANITIZE_THREAD=ON -DKELVARIN_REQUIRE_TESTS=ON
cmake --build build-tsan -j "$jobs"
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
  ctest --output-on-failure --no-tests=error -j "$jobs" -R 'ThreadsProtocol|TTConcurrency|ThreadRaces')

tools/fuzz.sh 60
