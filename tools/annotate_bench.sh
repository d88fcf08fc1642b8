#!/usr/bin/env bash
# Prints kelvarin annotate's throughput: positions searched a second at a
# node limit for several --jobs counts, each against that many times one
# job's rate (linear scaling is 100 %), and the time 100 games would take at
# 1 M nodes a position with every core, estimated from a sample. Beside the
# clock's rate each run gives the processor time it took (user and system)
# and its positions a processor second against one job's: on a machine that
# other work shares, the clock's scaling falls with the cores the others take,
# while a fall of the processor's says annotate itself (its locks, caches or
# memory) costs more per position with more jobs. The games
# are the real ones of tests/data/pgn (engine matches and a Chess960
# self-play game) repeated in turn to the number asked for. Each run's rate is
# annotate's own last progress line; the load average before and after each
# run says how busy the machine was with other work.
# Usage: tools/annotate_bench.sh [-g GAMES] [-s GAMES_A_JOB] [-n NODES] [-j 'JOBS ...'] [-l LARGE_NODES] [-H MB] [ENGINE]
#   -g  games of the whole set (default 100)
#   -s  annotate only this many games a job of the set for each run, the
#       rates then being a sample's (default 0: the whole set every run)
#   -n  nodes a position for the scaling runs (default 100000)
#   -j  jobs counts (default '1 2 4 8 CORES')
#   -l  nodes a position for the time estimate (default 1000000; 0: none)
#   -H  annotate's --hash, megabytes a job (default: annotate's own)
#   ENGINE  path to kelvarin (default build/kelvarin)
set -euo pipefail
cd "$(dirname "$0")/.."

cores=$(nproc)
games=100 sample=0 nodes=100000 large=1000000 jobs_list="1 2 4 8 $cores" hash=()
while getopts "g:s:n:j:l:H:" option; do
  case $option in
    g) games=$OPTARG ;;
    s) sample=$OPTARG ;;
    n) nodes=$OPTARG ;;
    j) jobs_list=${OPTARG//,/ } ;;
    l) large=$OPTARG ;;
    H) hash=(--hash "$OPTARG") ;;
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

# Runs annotate; prints "GAMES POSITIONS RATE SECONDS CPU_SECONDS LOAD_BEFORE LOAD_AFTER".
run() {
  local jobs=$1 limit=$2 count=$3 before after line real user system
  before=$(load)
  first_games "$count" >"$work/run.pgn"
  TIMEFORMAT='%R %U %S'
  { time "$engine" annotate --nodes "$limit" --jobs "$jobs" "${hash[@]}" "$work/run.pgn" 2>"$work/err" >/dev/null; } \
    2>"$work/time"
  read -r real user system <"$work/time"
  after=$(load)
  line=$(grep '^annotate: .* positions/s' "$work/err" | tail -n 1)
  [[ $line =~ ([0-9]+)\ of\ [0-9]+\ games,\ ([0-9]+)\ positions,\ ([0-9]+)\ positions/s ]] ||
    { echo "annotate_bench: no progress line from $engine" >&2; exit 1; }
  echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} $real $(echo "$user + $system" | bc) $before $after"
}

echo "annotate_bench: $($engine --version), $cores cores, $games games of $available in turn, $nodes nodes a position"
[ "$sample" -gt 0 ] && echo "annotate_bench: each run a sample of $sample games a job"
printf '%6s %6s %10s %12s %9s %8s %9s %10s %8s  %s\n' jobs games positions positions/s seconds linear \
  cpu-s "pos/cpu-s" "per cpu" "load before/after"
one=0 one_cpu=0
for jobs in $jobs_list; do
  count=$games
  [ "$sample" -gt 0 ] && count=$((sample * jobs < games ? sample * jobs : games))
  read -r done positions rate seconds cpu before after < <(run "$jobs" "$nodes" "$count")
  per_cpu=$(echo "$positions / $cpu" | bc -l)
  [ "$one" -eq 0 ] && one=$rate one_cpu=$per_cpu
  printf '%6d %6d %10d %12d %9.1f %7.1f%% %9.1f %10.1f %7.1f%%  %s/%s\n' "$jobs" "$done" "$positions" "$rate" \
    "$seconds" "$(echo "100 * $rate / ($jobs * $one)" | bc -l)" "$cpu" "$per_cpu" \
    "$(echo "100 * $per_cpu / $one_cpu" | bc -l)" "$before" "$after"
done

if [ "$large" -gt 0 ]; then
  count=$games
  [ "$sample" -gt 0 ] && count=$((sample * cores < games ? sample * cores : games))
  read -r done positions rate seconds _ before after < <(run "$cores" "$large" "$count")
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
