#!/usr/bin/env bash
# The Windows x86-64 engine, cross-built on Debian with mingw-w64 and run
# under wine.
#   build  kelvarin.exe for x86-64-v2 in build-win/ (with the unit tests) and
#          for x86-64-v3 in build-win-v3/, with Syzygy tablebases through
#          Fathom built from Debian's source package (build-win/fathom/);
#          each must print the bench signature README.md gives
#   test   build, then the unit tests under wine (ctest in build-win/), then
#          the protocol tests of a Linux build (build-win-drive/) against
#          build-win/kelvarin.exe through wine, then one session given to
#          both engines, whose answers must agree (tools/windows_session.sh)
#   quick  test for x86-64-v2 alone, as the test command runs it, with the
#          bench run once and without whole-program optimisation; the
#          protocol tests and the session are those of the Linux test program
#          and engine that KELVARIN_WINDOWS_DRIVER names (its build folder's
#          tests/kelvarin_tests), where it names one, instead
#   gui    build, then two games of build-win/kelvarin.exe against itself
#          under wine inside XBoard through PolyGlot, headless under Xvfb
#          (tools/xboard_games.sh, in build-win/xboard/)
#   pgo    build, then both levels again, profile-guided: an instrumented
#          engine (build-win-train/, build-win-train-v3/) runs the bench and
#          the perft self-test under wine, and build-win-pgo/ and
#          build-win-pgo-v3/ are compiled by its counts
#   speed  build, then the bench's speed of each kelvarin.exe under wine beside
#          a Linux build of the same level by the same GCC
#          (build-win-native/, build-win-native-v3/), in alternating runs:
#          figures, not a test
# It installs the cross compiler, wine, GoogleTest's sources and dpkg-dev
# (which unpacks Fathom's source) as the other scripts install what they
# need, and lists Debian 12's source packages for apt where none are. The number of build and test jobs is
# CMAKE_BUILD_PARALLEL_LEVEL, else 4.
# Usage: tools/windows.sh build|test|quick|gui|pgo|speed [runs for speed, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case $mode in
  build | test | quick | gui | pgo | speed) ;;
  *) echo "usage: $0 build|test|quick|gui|pgo|speed [runs]" >&2; exit 2 ;;
esac
. tools/cross_common.sh
jobs=$cross_jobs
cross_windows_setup googletest libgtest-dev dpkg-dev
trap cross_windows_stop EXIT
cross_quick_settings "$mode"
wine=$cross_wine

# Fathom, the tablebase library, built for the target from Debian's source.
fathom=$PWD/build-win/fathom
tools/windows_fathom.sh "$fathom"

windows_build() {
  local dir=$1 arch=$2
  shift 2
  cross_build "$dir" cmake/mingw-w64-x86_64.cmake "$arch" -DKELVARIN_SYZYGY=ON \
    -DFATHOM_INCLUDE_DIR="$fathom/src" -DFATHOM_LIBRARY="$fathom/libfathom.a" "$@"
  # In quick mode CTest's bench_is_reproducible holds the signature to the README's.
  [ "$mode" = quick ] || cross_check_bench "$wine" "$dir/kelvarin.exe"
}

windows_build build-win x86-64-v2 -DKELVARIN_GTEST_SOURCES=/usr/src/googletest "$cross_lto"
engines=(build-win/kelvarin.exe)
if [ "$mode" != quick ]; then
  windows_build build-win-v3 x86-64-v3 -DKELVARIN_TESTS=OFF
  engines+=(build-win-v3/kelvarin.exe)
fi
for exe in "${engines[@]}"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
  echo "$exe needs: $dlls"
done

if [ "$mode" = test ] || [ "$mode" = quick ]; then
  echo "== unit tests under wine"
  # Once in many runs on a new machine, a test program hung inside wine
  # (it never did again, there or here): such a test has one more try.
  if ! (cd build-win && KELVARIN_BENCH_ONCE=$cross_bench_once ctest -j "$jobs" --timeout 120 --repeat after-timeout:2 \
          --output-on-failure >ctest.log 2>&1); then
    tail -n 80 build-win/ctest.log
    exit 1
  fi
  # The summary, with every test skipped and why it was.
  sed -n '/tests passed/,$p' build-win/ctest.log
  echo "== protocol tests of the Linux build against build-win/kelvarin.exe"
  driver=${KELVARIN_WINDOWS_DRIVER:-}
  if [ "$mode" = test ] || [ -z "$driver" ]; then
    cmake -S . -B build-win-drive -DCMAKE_BUILD_TYPE=Release -DKELVARIN_REQUIRE_TESTS=ON >/dev/null
    cmake --build build-win-drive -j "$jobs" --target kelvarin_tests >/dev/null
    driver=build-win-drive/tests/kelvarin_tests
  fi
  # The suites that windows_skipped_test.cpp names as left to this run, and
  # the eval command's, which pipes its input through a shell.
  suites=$(sed -n 's/^KELVARIN_DRIVEN_ELSEWHERE(\(.*\))$/\1.*/p' tests/windows_skipped_test.cpp | tr '\n' ':')
  # They spend much of their time waiting on the engine, so one share of them runs on each job.
  rm -f build-win/driven-*.log
  export KELVARIN_ENGINE="$wine $PWD/build-win/kelvarin.exe" GTEST_TOTAL_SHARDS=$jobs
  for ((share = 0; share < jobs; ++share)); do
    GTEST_SHARD_INDEX=$share "$driver" --gtest_filter="${suites}EvalCommand.*" --gtest_brief=1 \
      >"build-win/driven-$share.log" 2>&1 &
  done
  status=0
  for ((share = 0; share < jobs; ++share)); do wait -n || status=1; done
  cat build-win/driven-*.log
  unset KELVARIN_ENGINE GTEST_TOTAL_SHARDS
  [ "$status" -eq 0 ] || exit 1
  linux_engine=$(dirname "$(dirname "$driver")")/kelvarin
  echo "== one session given to build-win/kelvarin.exe and to $linux_engine"
  tools/windows_session.sh build-win/kelvarin.exe "$linux_engine"
fi

if [ "$mode" = gui ]; then
  tools/install-deps.sh xboard polyglot xvfb xauth
  KELVARIN_RUNNER=$wine tools/xboard_games.sh build-win/kelvarin.exe build-win/xboard
fi

if [ "$mode" = pgo ]; then
  for arch in x86-64-v2 x86-64-v3; do
    suffix=$([ $arch = x86-64-v2 ] || echo -v3)
    profiles=$PWD/build-win-train$suffix/profiles
    rm -rf "$profiles"
    windows_build "build-win-train$suffix" $arch -DKELVARIN_TESTS=OFF -DKELVARIN_PGO=GENERATE -DKELVARIN_PGO_DIR="$profiles"
    # Wine writes the counts where the instrumented engine names them, in the Linux folder.
    "$wine" "build-win-train$suffix/kelvarin.exe" perft >/dev/null
    touch "$profiles/trained"
    windows_build "build-win-pgo$suffix" $arch -DKELVARIN_TESTS=OFF -DKELVARIN_PGO=USE -DKELVARIN_PGO_DIR="$profiles"
  done
fi

if [ "$mode" = speed ]; then
  runs=${2:-5}
  # The same compiler for Linux: the GCC version of the mingw-w64 one.
  version=$(x86_64-w64-mingw32-g++-posix -dumpversion | sed 's/[^0-9].*//')
  native=$(command -v "g++-$version" || command -v g++)
  for arch in x86-64-v2 x86-64-v3; do
    dir=build-win-native$([ $arch = x86-64-v2 ] || echo -v3)
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$native" -DKELVARIN_ARCH=$arch \
      -DKELVARIN_SYZYGY=OFF -DKELVARIN_TESTS=OFF >/dev/null
    cmake --build "$dir" -j "$jobs" --target kelvarin >/dev/null
  done
  nps() { "$@" bench 2>/dev/null | sed -n 's/^[0-9]* nodes \([0-9]*\) nps$/\1/p'; }
  median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
  programs=("build-win-native/kelvarin" "$wine build-win/kelvarin.exe"
            "build-win-native-v3/kelvarin" "$wine build-win-v3/kelvarin.exe")
  names=("Linux x86-64-v2" "Windows x86-64-v2 under wine" "Linux x86-64-v3" "Windows x86-64-v3 under wine")
  # The profile-guided engines too, where "pgo" made them.
  for suffix in "" -v3; do
    if [ -x "build-win-pgo$suffix/kelvarin.exe" ]; then
      programs+=("$wine build-win-pgo$suffix/kelvarin.exe")
      names+=("Windows x86-64-$([ -z "$suffix" ] && echo v2 || echo v3) profile-guided")
    fi
  done
  declare -a figures
  for ((i = 0; i < runs; ++i)); do
    for p in "${!programs[@]}"; do
      read -ra command <<<"${programs[$p]}"
      figures[$p]="${figures[$p]:-} $(nps "${command[@]}")"
    done
  done
  echo "bench nps, median of $runs alternating runs, GCC $version ($native and its mingw-w64 build):"
  declare -a medians
  for p in "${!programs[@]}"; do
    # shellcheck disable=SC2086
    medians[$p]=$(printf '%s\n' ${figures[$p]} | median)
    printf '  %-34s %9s   (%s )\n' "${names[$p]}" "${medians[$p]}" "${figures[$p]}"
  done
  awk -v l2="${medians[0]}" -v w2="${medians[1]}" -v l3="${medians[2]}" -v w3="${medians[3]}" \
    'BEGIN { printf "  Windows/Linux: x86-64-v2 %.3f, x86-64-v3 %.3f\n", w2 / l2, w3 / l3 }'
fi
