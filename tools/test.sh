#!/usr/bin/env bash
# Builds and runs every test: the Release build made for speed as the README
# builds it (profile-guided, for this machine's processor), with two games
# inside XBoard, the Chess960 perft counts held to stockfish's, the manual
# page and the Debian package made of that build and installed; the plain
# portable Release engine alone, as built where GoogleTest and the tablebase
# library cannot be found; the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer; the threaded tests under ThreadSanitizer; the
# Windows engine under wine and the arm64 engine under qemu; half a minute of
# fuzzing the command loop; and the WebAssembly engine's two flavours with
# their npm package's tests under node and the analysis page's in a headless
# browser (tools/web.sh). The last line is the verdict over
# every stage: each build's tests passed, failed and skipped, the bench
# signature and the fuzzing; a stage that fails ends the run, and the verdict
# names it.
set -euo pipefail
cd "$(dirname "$0")/.."

verdict=()
times=()
stage=
# Notes how long the current stage took, for the times line.
end_stage() { [ -z "$stage" ] || times+=("$stage $((SECONDS - stage_start)) s"); }
# Starts the stage NAME, ending the one before it.
# Usage: begin_stage NAME
begin_stage() {
  end_stage
  stage=$1 stage_start=$SECONDS
  echo "test.sh: $stage"
}
begin_stage "installing the packages"
# The times of the stages that ran, then the verdict, the last line.
finish() {
  local status=$?
  # apt is never cut off in the middle of an installation.
  [ -z "${later_packages:-}" ] || wait "$later_packages" 2>/dev/null || true
  end_stage
  [ "$status" -eq 0 ] || verdict+=("FAILED: $stage")
  printf 'times: %s' "${times[0]}"
  [ ${#times[@]} -eq 1 ] || printf '; %s' "${times[@]:1}"
  echo "; in all $SECONDS s"
  printf 'verdict: %s' "${verdict[0]}"
  [ ${#verdict[@]} -eq 1 ] || printf '; %s' "${verdict[@]:1}"
  echo
}
trap finish EXIT

# Prints the count that the attribute NAME of a JUnit report's testsuite element gives.
# Usage: suite_count NAME REPORT
suite_count() { tr '\n\t' '  ' <"$2" | grep -o '<testsuite [^>]*>' | grep -o " $1=\"[0-9]*\"" | grep -o '[0-9]*'; }

# Runs a build's tests and adds their counts, from ctest's JUnit report, to
# the verdict under the build's name; a disabled test counts as skipped.
# Usage: run_tests NAME BUILD_DIR [ctest options...]
run_tests() {
  local name=$1 dir=$2 status=0
  shift 2
  local report=$PWD/$dir/test_results.xml
  begin_stage "the $name tests"
  rm -f "$report"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" --output-junit "$report" "$@") || status=$?
  if [ -f "$report" ]; then
    local tests failures skipped
    tests=$(suite_count tests "$report") failures=$(suite_count failures "$report")
    skipped=$(($(suite_count skipped "$report") + $(suite_count disabled "$report")))
    verdict+=("$name $((tests - failures - skipped)) passed $failures failed $skipped skipped")
  fi
  return "$status"
}

tools/install-deps.sh cmake make g++ clang-19 llvm-19 libclang-rt-19-dev libfathom-dev libgtest-dev xboard \
  polyglot xvfb xauth stockfish dpkg-dev file groff-base man-db parallel pgn-extract libxml2-utils
# The later stages' packages: the cross builds' compilers, wine and qemu,
# Fathom's arm64 library and Debian's arm64 C++ library (with the arm64
# architecture added to dpkg's), GoogleTest's sources, emscripten, node with
# npm, and chromium. They download and unpack while the native builds
# compile, which on 2 processors hides minutes; those stages wait for them.
later_log=$(mktemp)
later=(g++-mingw-w64-x86-64-posix wine wine64 g++-aarch64-linux-gnu qemu-user-static libfathom-dev:arm64
  libstdc++6:arm64 googletest emscripten chromium)
# A node installed otherwise (with its own npm) is kept: Debian's npm would not install beside it.
command -v node >/dev/null || later+=(nodejs)
command -v npm >/dev/null || later+=(npm)
tools/install-deps.sh "${later[@]}" >"$later_log" 2>&1 &
later_packages=$!
# Ends the run, with the installation's log, unless the later stages' packages were installed.
await_later_packages() {
  [ -n "$later_packages" ] || return 0
  wait "$later_packages" || { cat "$later_log"; exit 1; }
  later_packages=
}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# The checking builds (the sanitizers' and the fuzzer's) use clang 19, which
# compiles the suite with AddressSanitizer in less than half GCC's time; the
# plain build is GCC's, so that both compilers build the engine. Reports name
# the source lines through clang 19's symbolizer.
checker=$(command -v clang++-19)
symbolizer=$(command -v llvm-symbolizer-19)
export ASAN_SYMBOLIZER_PATH=$symbolizer

begin_stage "the release build"
CMAKE_BUILD_PARALLEL_LEVEL=$jobs tools/build.sh -DKELVARIN_REQUIRE_TESTS=ON
run_tests release build

# A fresh machine has no GoogleTest: the README's build must still give the
# engine, and without the tablebase library too, then offering no tablebase
# options. Built as where the compiler cannot use profiles: plain Release, for
# any processor of the target (x86-64-v2 on x86-64, the sliding attacks by
# magic multiplication; tools/portable_arch.sh).
begin_stage "the plain build without GoogleTest and tablebases"
configured=$(cmake -S . -B build-nogtest -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release \
  -DKELVARIN_ARCH="$(tools/portable_arch.sh g++)" -DKELVARIN_TESTS=ON \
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
verdict+=("plain build answers")

# The portable level, whatever the machine: on x86-64, x86-64-v2, so that the
# suite checks the magic lookups here when the speed build has pext.
begin_stage "the sanitizer build"
# Line tables are all a report needs, and they compile in less time than full debug information.
cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER="$checker" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARIN_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" -DKELVARIN_REQUIRE_TESTS=ON -DKELVARIN_ARCH="$(tools/portable_arch.sh "$checker")"
cmake --build build-sanitize -j "$jobs"
run_tests sanitizer build-sanitize

# The search must take the same path in every build: same bench signature.
begin_stage "the bench signatures' comparison"
for other in build-nogtest build-sanitize; do
  if ! cmp -s build/bench_signature.txt "$other/bench_signature.txt"; then
    echo "bench signatures differ: $(cat build/bench_signature.txt) (build) vs $(cat "$other/bench_signature.txt") ($other)" >&2
    exit 1
  fi
done
echo "bench $(cat build/bench_signature.txt) in the speed, the plain and the sanitizer builds"
verdict+=("bench $(sed 's/^signature = //' build/bench_signature.txt) in every build")

# The tests where threads meet, under ThreadSanitizer: the shared table, the
# search's thread against the command loop and its input, the threaded and
# the GUIs' protocol, and annotate's games side by side. Only
# the files that name them are compiled: the test names hold their suites'.
begin_stage "the thread sanitizer build"
threaded='ThreadsProtocol|TTConcurrency|ThreadRaces|UciInput|GuiProtocol|Annotate'
threaded_files=$(cd tests && grep -rlE --include='*_test.cpp' "$threaded" . | sed 's|^\./||' | sort | paste -sd ';')
cmake -S . -B build-tsan -DCMAKE_CXX_COMPILER="$checker" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARIN_SANITIZE_THREAD=ON \
  -DKELVARIN_REQUIRE_TESTS=ON -DKELVARIN_TEST_FILES="$threaded_files"
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 exitcode=66 external_symbolizer_path=$symbolizer" run_tests "thread sanitizer" build-tsan -R "$threaded"

# The Windows and the arm64 engines, cross-built for their portable levels
# (x86-64-v2, armv8-a; the others are left to the scripts' test mode and to
# tools/release.sh, for time): the bench signature under wine or qemu, the
# unit tests under the emulator, and the protocol tests against the foreign
# engine through it, the Windows one's by the release build's test program.
# Their counts come from the ctest log each script leaves.
# Usage: cross_verdict NAME CTEST_LOG
cross_verdict() {
  local total failed skipped
  total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$2")
  failed=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$2")
  skipped=$(grep -cE '\((Skipped|Disabled)\)$' "$2" || true)
  verdict+=("$1 $((total - failed - skipped)) passed $failed failed $skipped skipped")
}
begin_stage "the Windows build and tests"
await_later_packages
mkdir -p build-win
KELVARIN_WINDOWS_DRIVER=build/tests/kelvarin_tests CMAKE_BUILD_PARALLEL_LEVEL=$jobs tools/windows.sh quick |
  tee build-win/quick.log
cross_verdict windows build-win/ctest.log
# The protocol tests through wine, from the summaries of GoogleTest's shares of them (a failure has ended the run).
driven() { sed -n "s/^\[  $1 *\] \([0-9]*\) tests*\.$/\1/p" build-win/quick.log | awk '{ n += $1 } END { print n + 0 }'; }
verdict+=("windows protocol $(driven PASSED) passed 0 failed $(driven SKIPPED) skipped")
begin_stage "the arm64 build and tests"
CMAKE_BUILD_PARALLEL_LEVEL=$jobs tools/arm64.sh quick
cross_verdict arm64 build-arm64/ctest.log

# fuzz.sh fails when libFuzzer finds a failing input, and ends with its
# "Done N runs in S second(s)" line otherwise.
begin_stage "the fuzzing"
mkdir -p build-fuzz
CXX=$checker tools/fuzz.sh 30 | tee build-fuzz/fuzz_summary.txt
verdict+=("fuzz $(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' build-fuzz/fuzz_summary.txt) runs, no failure")

# Both WebAssembly flavours, their bench signatures under node, and the
# package's tests, whose protocol session is held to the release build's
# answers.
begin_stage "the WebAssembly engine"
tools/web.sh build
KELVARIN_NATIVE=build/kelvarin tools/web.sh test | tee build-web/test_summary.txt
# Node's test runner prints its "# pass N" and "# fail N" once for the package and once for the page.
web_count() { awk -v word="$1" '$1 == "#" && $2 == word { n += $3 } END { print n + 0 }' build-web/test_summary.txt; }
verdict+=("web $(web_count pass) passed $(web_count fail) failed")
