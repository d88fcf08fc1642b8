# Sourced by tools/windows.sh, tools/arm64.sh and tools/release.sh, from the
# checkout's top folder: what the builds for another system share. Each
# foreign engine is built by CMake with its toolchain file and must print the
# bench signature README.md gives, run by what runs it here (wine, qemu).

cross_signature=$(sed -n 's/^Bench signature: `\([0-9]*\)`.*/\1/p' README.md)
cross_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

# Installs the mingw-w64 compiler and wine with the packages named, and sets
# cross_wine to the wine that runs a 64-bit .exe. cross_windows_stop ends the
# wine server it started, if it started one.
# Usage: cross_windows_setup [more packages...]
cross_windows_setup() {
  tools/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64 cmake "$@"
  export WINEDEBUG=-all
  # Wine names Linux files in the locale's character set: a bare environment's has no é.
  export LC_ALL=C.UTF-8
  cross_wine=$(command -v wine64 || command -v wine)
  # Wine's first run makes its prefix, and its services go on setting it up
  # after that run has returned: a test started meanwhile failed at once,
  # without a word. So a new prefix is made first and its server waited for.
  local prefix=${WINEPREFIX:-$HOME/.wine}
  if [ ! -e "$prefix/system.reg" ]; then
    "$cross_wine" wineboot --init >/dev/null 2>&1 || true
    wineserver -w
  fi
  # One wine server for the whole run, so that no test starts as the last one's server shuts down.
  # A server already running (exit status 2) serves the run instead, and is left running.
  cross_wine_server_started=
  ! wineserver -p 60 || cross_wine_server_started=1
  # The first program a server runs starts wine's services, which keep its
  # output open: a test's would never reach its end for the reader.
  "$cross_wine" cmd /c exit >/dev/null 2>&1 || true
}

# Ends the wine server cross_windows_setup started, and with it wine's
# services, which would otherwise outlive the run.
cross_windows_stop() {
  [ -z "${cross_wine_server_started:-}" ] || wineserver -k || true
}

# Installs the aarch64 compiler, qemu and Fathom's arm64 library (with
# Debian's arm64 C and C++ libraries, which qemu then runs the engine with)
# and the packages named, and sets cross_qemu to the command that runs an
# arm64 program, as the toolchain file does.
# Usage: cross_arm64_setup [more packages...]
cross_arm64_setup() {
  tools/install-deps.sh g++-aarch64-linux-gnu qemu-user-static libfathom-dev:arm64 libstdc++6:arm64 cmake "$@"
  cross_qemu=(qemu-aarch64-static)
}

# What the test command's quick stage leaves out for time, else kept: the
# whole-program optimisation, which only speeds the engine up and would double
# the build's time, and the bench's second run under the emulator, since the
# native builds show that two runs agree. Sets cross_lto to the CMake option
# and cross_bench_once to KELVARIN_BENCH_ONCE's value.
# Usage: cross_quick_settings MODE
cross_quick_settings() {
  if [ "$1" = quick ]; then
    cross_lto=-DKELVARIN_LTO=OFF cross_bench_once=1
  else
    cross_lto=-DKELVARIN_LTO=ON cross_bench_once=
  fi
}

# Configures DIR with the toolchain file and level, the options given after
# them added, and builds it, its log shown only when it fails (GCC warns
# about GoogleTest's own sources).
# Usage: cross_build DIR TOOLCHAIN_FILE KELVARIN_ARCH [cmake options...]
cross_build() {
  local dir=$1 toolchain=$2 arch=$3
  shift 3
  cmake --no-warn-unused-cli -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DKELVARIN_ARCH="$arch" "$@" >/dev/null
  cmake --build "$dir" -j "$cross_jobs" >"$dir/build.log" 2>&1 || { tail -n 40 "$dir/build.log" >&2; exit 1; }
}

# Runs the engine's bench by the runner given before it and ends the script
# unless it prints the README's signature.
# Usage: cross_check_bench RUNNER... ENGINE
cross_check_bench() {
  local engine=${*: -1} got
  got=$("$@" bench 2>/dev/null | sed -n 's/^signature = //p')
  if [ "$got" != "$cross_signature" ]; then
    echo "$(basename "$0"): $engine bench gives signature '$got', not $cross_signature" >&2
    exit 1
  fi
  echo "$engine: signature = $got"
}
