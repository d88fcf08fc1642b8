#!/usr/bin/env bash
# Prints kelvarin annotate's throughput: positions searched a second at a
# node limit for several --jobs counts, each against that many times one
# job's rate (linear scaling is 100 %), and the time 100 games would take at
# 1 M nodes a position with every core, estimated from a sample. The games
# are the real ones of tests/data/pgn (engine matches and a Chess960
# self-play game) repeated in turn to the number asked for. Each run's rate is
# annotate's own last progress line; the load average before and after each
# run says how busy the machine was with other work.
# Usage: tools/annotate_bench.sh [-g GAMES] [-s GAMES_A_JOB] [-n NODES] [-j 'JOBS ...'] [-l LARGE_NODES] [ENGINE]
#   -g  games of the whole set (default 100)
#   -s  annotate only this many games a job of the set for each run, the
#       rates then being a sample's (default 0: the whole set every run)
#   -n  nodes a position for the scaling runs (default 100000)
#   -j  jobs counts (default '1 2 4 8 CORES')
#   -l  nodes a position for the time estimate (default 1000000; 0: none)
#   ENGINE  path to kelvarin (default build/kelvarin)
set -euo pipefail
cd "$(dirname "$0")/.."

cores=$(nproc)
games=100 sample=0 nodes=100000 large=1000000 jobs_list="1 2 4 8 $cores"
while getopts "g:s:n:j:l:" option; do
  case $option in
    g) games=$OPTARG ;;
    s) sample=$OPTARG ;;
    n) nodes=$OPTARG ;;
    j) jobs_list=${OPTARG//,/ } ;;
    l) large=$OPTARG ;;
    *) sed -n 's/^# Usage: //p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
engine=${1:-build/kelvarin}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The games one a block, from "[Event " to the next.
awk -v out="$work/game" '/^\[Event /{n++} n{print > (out n ".pgn")}' tests/data/pgn/xboard_match.pgn \
  tests/data/pgn/chess960.pgn
available=$(ls "$work"/game*.pgn | wc -l)
for ((i = 0; i < games; i++)); do cat "$work/game$((i % available + 1)).pgn"; echo; done >"$work/set.pgn"

# The first N games of the set.
first_games() { awk -v n="$1" '/^\[Event /{k++} k<=n' "$work/set.pgn"; }
load() { cut -d' ' -f1 /proc/loadavg; }

# Runs annotate; prints "GAMES POSITIONS RATE SECONDS LOAD_BEFORE LOAD_AFTER".
run() {
  local jobs=$1 limit=$2 count=$3 before after start end line
  before=$(load)
  start=$(date +%s.%N)
  line=$(first_games "$count" | "$engine" annotate --nodes "$limit" --jobs "$jobs" 2>&1 >/dev/null |
    grep '^annotate: .* positions/s' | tail -n 1)
  end=$(date +%s.%N)
  after=$(load)
  [[ $line =~ ([0-9]+)\ of\ [0-9]+\ games,\ ([0-9]+)\ positions,\ ([0-9]+)\ positions/s ]] ||
    { echo "annotate_bench: no progress line from $engine" >&2; exit 1; }
  echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} $(printf '%.1f' "$(echo "$end - $start" | bc)") $before $after"
}

echo "annotate_bench: $($engine --version), $cores cores, $games games of $available in turn, $nodes nodes a position"
[ "$sample" -gt 0 ] && echo "annotate_bench: each run a sample of $sample games a job"
printf '%6s %6s %10s %12s %9s %8s  %s\n' jobs games positions positions/s seconds linear "load before/after"
one=0
for jobs in $jobs_list; do
  count=$games
  [ "$sample" -gt 0 ] && count=$((sample * jobs < games ? sample * jobs : games))
  read -r done positions rate seconds before after < <(run "$jobs" "$nodes" "$count")
  [ "$one" -eq 0 ] && one=$rate
  printf '%6d %6d %10d %12d %9.1f %7.1f%%  %s/%s\n' "$jobs" "$done" "$positions" "$rate" "$seconds" \
    "$(echo "100 * $rate / ($jobs * $one)" | bc -l)" "$before" "$after"
done

if [ "$large" -gt 0 ]; then
  count=$games
  [ "$sample" -gt 0 ] && count=$((sample * cores < games ? sample * cores : games))
  read -r done positions rate seconds before after < <(run "$cores" "$large" "$count")
  total=$positions
  # The set's positions, counted by a search of one node each.
  [ "$done" -lt "$games" ] && read -r _ total _ < <(run "$cores" 1 "$games")
  echo "annotate_bench: $large nodes a position, $cores jobs: $done games, $positions positions in ${seconds} s," \
    "$rate positions/s (load $before/$after)"
  if [ "$done" -lt "$games" ]; then
    printf 'annotate_bench: %d games are %d positions: about %.0f s (%.1f h) at that rate, estimated from %d games\n' \
      "$games" "$total" "$(echo "$total / $rate" | bc -l)" "$(echo "$total / $rate / 3600" | bc -l)" "$done"
  else
    echo "annotate_bench: the $games games took $seconds s, measured"
  fi
fi
