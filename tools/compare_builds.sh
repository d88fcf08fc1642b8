#!/usr/bin/env bash
# Compares the speed of two builds of the engine by their bench, run in pairs
# on each of the given processors: OLD then NEW, NEW then OLD, and so on.
# Each run's figure is the search time the bench itself prints, so process
# start-up is left out. On a shared machine a run is only ever slowed down by
# its neighbours, never sped up, so besides the median the script prints the
# fastest run and the lower quartile of each build, the figures least
# disturbed, and NEW's time over OLD's for each (below 1: NEW is faster). The
# two runs of a pair meet much the same neighbours, so the last line, the
# geometric mean of the pairs' NEW/OLD with twice its standard error, is the
# figure to go by; several processors give more pairs in the same time. Both
# builds must give the same signature: a change of speed alone is compared,
# never one of the search.
# Usage: tools/compare_builds.sh [-n PAIRS] [-c PROCESSORS] OLD NEW
#   (defaults: 20 pairs per processor, the last processor; PROCESSORS is a
#   comma-separated list such as 7,8,9)
set -euo pipefail

usage() { echo "usage: $0 [-n PAIRS] [-c PROCESSORS] OLD NEW" >&2; exit 2; }
runs=20
processors=$(($(nproc) - 1))
while getopts n:c: flag; do
  case $flag in
    n) runs=$OPTARG ;;
    c) processors=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || usage
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "pairs must be a positive number: $runs" >&2; exit 2; }
[[ $processors =~ ^[0-9]+(,[0-9]+)*$ ]] || { echo "processors must be numbers joined by commas: $processors" >&2; exit 2; }
IFS=, read -r -a cpus <<<"$processors"
builds=("$1" "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the bench's signature and search time in seconds, on one line.
bench_once() {
  local out
  out=$(taskset -c "$1" "$2" bench 2>/dev/null) || { echo "$2 bench failed" >&2; return 1; }
  awk '/^signature = / { s = $3 } /^time = / { t = $3 } END { if (t == "") exit 1; print s, t }' <<<"$out" ||
    { echo "$2 bench printed no signature and time" >&2; return 1; }
}

# One processor's pairs, a line each: OLD's signature and time, then NEW's.
pairs_on() {
  local cpu=$1 i old new
  for ((i = 0; i < runs; ++i)); do
    if (((i + cpu) % 2)); then
      new=$(bench_once "$cpu" "${builds[1]}") && old=$(bench_once "$cpu" "${builds[0]}") || return 1
    else
      old=$(bench_once "$cpu" "${builds[0]}") && new=$(bench_once "$cpu" "${builds[1]}") || return 1
    fi
    echo "$old $new"
  done
}

for cpu in "${cpus[@]}"; do pairs_on "$cpu" >"$work/$cpu" & done
# A failed processor stops the other processors' pairs, which would otherwise go on
# benching after the script has given up (a bench already running ends by itself).
for job in $(jobs -p); do
  wait "$job" || { kill $(jobs -p) 2>/dev/null; wait; exit 1; }
done
cat "$work"/* >"$work/all"

# Every run, of either build, must give the first run's signature.
signature=$(awk 'NR == 1 { print $1 }' "$work/all")
if awk -v s="$signature" '$1 != s || $3 != s { bad = 1 } END { exit !bad }' "$work/all"; then
  echo "the builds search differently or change their result: signatures $(awk '{ print $1, $3 }' "$work/all" | sort -u | tr '\n' ' ')" >&2
  exit 1
fi

# Fastest, lower quartile and median of the times on standard input.
figures() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print v[1], v[int((NR + 3) / 4)], m }'; }
read -r old_min old_q1 old_med <<<"$(awk '{ print $2 }' "$work/all" | figures)"
read -r new_min new_q1 new_med <<<"$(awk '{ print $4 }' "$work/all" | figures)"
pairs=$(wc -l <"$work/all")

echo "bench signature $signature, $pairs pairs of runs in turn on processor(s) $processors"
printf '%-10s %9s %14s %9s\n' "" fastest "lower quartile" median
printf '%-10s %9.3f %14.3f %9.3f   seconds, %s\n' OLD "$old_min" "$old_q1" "$old_med" "${builds[0]}"
printf '%-10s %9.3f %14.3f %9.3f   seconds, %s\n' NEW "$new_min" "$new_q1" "$new_med" "${builds[1]}"
awk -v a="$old_min" -v b="$new_min" -v c="$old_q1" -v d="$new_q1" -v e="$old_med" -v f="$new_med" \
  'BEGIN { printf "%-10s %9.4f %14.4f %9.4f\n", "NEW / OLD", b / a, d / c, f / e }'
# The pairs' ratios, averaged as logarithms so that 0.9 and 1/0.9 cancel.
awk '{ r = log($4 / $2); s += r; ss += r * r } END {
  m = s / NR; se = NR > 1 ? sqrt((ss - s * s / NR) / (NR - 1) / NR) : 0
  printf "pairs      NEW / OLD %.4f, within %.4f either way (twice the standard error)\n", exp(m), 2 * se * exp(m) }' "$work/all"
