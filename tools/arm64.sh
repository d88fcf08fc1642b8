#!/usr/bin/env bash
# The Linux arm64 engine, cross-built on Debian with its aarch64 compiler and
# run under qemu's user-mode emulator, with tablebases through Debian's
# libfathom-dev for arm64 (the machine set up for that second architecture).
#   build  the engine for armv8-a in build-arm64/ (with the unit tests) and
#          for armv8.2-a with the dot product in build-arm64-v82/; each must
#          print the bench signature README.md gives
#   test   build, then the unit and protocol tests and the perft self-test
#          under qemu (ctest in build-arm64/, which runs the programs through
#          the emulator its toolchain file names)
#   quick  test for armv8-a alone, as the test command runs it, leaving
#          out (unbuilt) the test files of the command loop's conversation,
#          which run the same code on every system and are held natively
#          (the threads', the tables', perft's stay), with the bench run once,
#          built without whole-program optimisation
# It installs the cross compiler, qemu, Fathom's arm64 library and
# GoogleTest's sources as the other scripts install what they need. The
# number of build and test jobs is CMAKE_BUILD_PARALLEL_LEVEL, else 4.
# Usage: tools/arm64.sh build|test|quick
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case $mode in
  build | test | quick) ;;
  *) echo "usage: $0 build|test|quick" >&2; exit 2 ;;
esac
. tools/cross_common.sh
jobs=$cross_jobs
cross_arm64_setup googletest
cross_quick_settings "$mode"

arm64_build() {
  local dir=$1 arch=$2
  shift 2
  cross_build "$dir" cmake/aarch64-linux-gnu.cmake "$arch" "$@"
  # In quick mode CTest's bench_is_reproducible holds the signature to the README's.
  [ "$mode" = quick ] || cross_check_bench "${cross_qemu[@]}" "$dir/kelvarin"
}

test_files=(-DKELVARIN_TEST_FILES=)  # a quick run's list must not stay in the cache
if [ "$mode" = quick ]; then
  conversation='^front/(gui_protocol|annotate|analysis|first_iteration_protocol|bad_input|score_lines_protocol|search_protocol|protocol|command_line|eval_text)_test\.cpp$|^search/first_iteration_test\.cpp$'
  test_files=("-DKELVARIN_TEST_FILES=$(cd tests && find . -name '*_test.cpp' | sed 's|^\./||' | grep -vE "$conversation" | sort | paste -sd ';')")
fi
arm64_build build-arm64 armv8-a -DKELVARIN_GTEST_SOURCES=/usr/src/googletest -DKELVARIN_REQUIRE_TESTS=ON "${test_files[@]}" \
  "$cross_lto"
[ "$mode" = quick ] || arm64_build build-arm64-v82 armv8.2-a -DKELVARIN_TESTS=OFF

if [ "$mode" != build ]; then
  echo "== unit and protocol tests under qemu"
  if ! (cd build-arm64 && KELVARIN_BENCH_ONCE=$cross_bench_once ctest -j "$jobs" --output-on-failure >ctest.log 2>&1); then
    tail -n 80 build-arm64/ctest.log
    exit 1
  fi
  # The summary, with every test skipped and why it was.
  sed -n '/tests passed/,$p' build-arm64/ctest.log
fi
