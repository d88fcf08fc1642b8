#!/usr/bin/env bash
# Prints what kelvarin annotate holds in memory as it streams a large file:
# a file of MB megabytes made of the PGN fixtures' games repeated, annotated
# at one node a position (the reading, the queue and the writing are what is
# measured, not the search), against a file of one megabyte. For each: the
# games read and written, the seconds, and the process's peak resident
# memory, read by the kernel's accounting of the finished child. Memory that
# stays bounded gives about the same peak for both; the last line says how
# much more the large file took. Too slow for the test suite (about a minute
# for 100 MB on 8 cores), hence a script.
# Usage: tools/annotate_stream.sh [-m MB] [-j JOBS] [ENGINE]
#   -m  megabytes of the large file (default 100)
#   -j  annotate's --jobs (default: every core)
#   ENGINE  path to kelvarin (default build/kelvarin)
set -euo pipefail
cd "$(dirname "$0")/.."

megabytes=100 jobs=$(nproc)
while getopts "m:j:" option; do
  case $option in
    m) megabytes=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) sed -n 's/^# Usage: //p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
engine=${1:-build/kelvarin}
command -v python3 >/dev/null || { echo "annotate_stream: python3 is not installed" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat tests/data/pgn/xboard_match.pgn tests/data/pgn/chess960.pgn >"$work/block.pgn"
echo >>"$work/block.pgn"

# Writes FILE of at least MB megabytes, whole blocks of games.
make_file() {
  local file=$1 bytes=$(($2 * 1024 * 1024)) block
  block=$(stat -c %s "$work/block.pgn")
  for ((i = 0; i < (bytes + block - 1) / block; i++)); do cat "$work/block.pgn"; done >"$file"
}

# Annotates FILE; prints "GAMES_IN GAMES_OUT SECONDS PEAK_KB STATUS".
measure() {
  python3 - "$engine" "$jobs" "$1" "$work/out.pgn" <<'EOF'
import resource, subprocess, sys, time
engine, jobs, pgn, out = sys.argv[1:]
start = time.monotonic()
with open(out, "wb") as written:
    status = subprocess.run([engine, "annotate", "--nodes", "1", "--jobs", jobs, "--quiet", pgn],
                            stdout=written, stderr=subprocess.DEVNULL).returncode
seconds = time.monotonic() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
count = lambda path: sum(1 for line in open(path, "rb") if line.startswith(b"[Event "))
print(count(pgn), count(out), f"{seconds:.1f}", peak, status)
EOF
}

echo "annotate_stream: $($engine --version), --nodes 1 --jobs $jobs"
printf '%8s %8s %8s %9s %12s %7s\n' MB games written seconds "peak RSS MB" status
peaks=()
for size in 1 "$megabytes"; do
  make_file "$work/games.pgn" "$size"
  read -r games written seconds peak status < <(measure "$work/games.pgn")
  printf '%8.1f %8d %8d %9s %12.1f %7d\n' "$(echo "$(stat -c %s "$work/games.pgn") / 1048576" | bc -l)" \
    "$games" "$written" "$seconds" "$(echo "$peak / 1024" | bc -l)" "$status"
  peaks+=("$peak")
  [ "$written" -eq "$games" ] && [ "$status" -eq 0 ] ||
    { echo "annotate_stream: $written games written of $games, exit status $status" >&2; exit 1; }
  rm -f "$work/games.pgn"
done
printf 'annotate_stream: the %d MB file took %.1f MB more at its peak than the 1 MB file\n' "$megabytes" \
  "$(echo "(${peaks[1]} - ${peaks[0]}) / 1024" | bc -l)"
