#!/usr/bin/env bash
# The Linux arm64 engine, cross-built on Debian with its aarch64 compiler and
# run under qemu's user-mode emulator, without tablebases (Fathom's library
# for arm64 would need the machine set up for a second architecture).
#   build  the engine for armv8-a in build-arm64/ (with the unit tests) and
#          for armv8.2-a with the dot product in build-arm64-v82/; each must
#          print the bench signature README.md gives
#   test   build, then the unit and protocol tests and the perft self-test
#          under qemu (ctest in build-arm64/, which runs the programs through
#          the emulator its toolchain file names)
# It installs the cross compiler, qemu and GoogleTest's sources as the other
# scripts install what they need. The number of build and test jobs is
# CMAKE_BUILD_PARALLEL_LEVEL, else 4.
# Usage: tools/arm64.sh build|test
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case $mode in
  build | test) ;;
  *) echo "usage: $0 build|test" >&2; exit 2 ;;
esac
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
tools/install-deps.sh g++-aarch64-linux-gnu qemu-user-static googletest cmake

qemu=(qemu-aarch64-static -L /usr/aarch64-linux-gnu)
signature=$(sed -n 's/^Bench signature: `\([0-9]*\)`.*/\1/p' README.md)

arm64_build() {
  local dir=$1 arch=$2
  shift 2
  cmake --no-warn-unused-cli -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release \
    -DKELVARIN_ARCH="$arch" -DKELVARIN_SYZYGY=OFF "$@" >/dev/null
  # GCC's warnings about GoogleTest's own sources are shown only when the build fails.
  cmake --build "$dir" -j "$jobs" >"$dir/build.log" 2>&1 || { tail -n 40 "$dir/build.log" >&2; exit 1; }
  local got
  got=$("${qemu[@]}" "$dir/kelvarin" bench 2>/dev/null | sed -n 's/^signature = //p')
  if [ "$got" != "$signature" ]; then
    echo "arm64.sh: $dir/kelvarin bench gives signature '$got' under qemu, not $signature" >&2
    exit 1
  fi
  echo "$dir/kelvarin ($arch): signature = $got"
}

arm64_build build-arm64 armv8-a -DKELVARIN_GTEST_SOURCES=/usr/src/googletest -DKELVARIN_REQUIRE_TESTS=ON
arm64_build build-arm64-v82 armv8.2-a -DKELVARIN_TESTS=OFF

if [ "$mode" = test ]; then
  echo "== unit and protocol tests under qemu"
  if ! (cd build-arm64 && ctest -j "$jobs" --output-on-failure >ctest.log 2>&1); then
    tail -n 80 build-arm64/ctest.log
    exit 1
  fi
  # The summary, with every test skipped and why it was.
  sed -n '/tests passed/,$p' build-arm64/ctest.log
fi
