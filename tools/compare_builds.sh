#!/usr/bin/env bash
# Compares the speed of two builds of the engine by their bench, run in turn
# on one processor: OLD, NEW, OLD, NEW, ... Each run's figure is the search
# time the bench itself prints, so process start-up is left out. On a shared
# machine a run is only ever slowed down by its neighbours, never sped up, so
# besides the median the script prints the fastest run and the lower quartile
# of each build, the figures least disturbed, and NEW's time over OLD's for
# each (below 1: NEW is faster). Both builds must give the same signature:
# a change of speed alone is compared, never one of the search.
# Usage: tools/compare_builds.sh [-n RUNS] [-c PROCESSOR] OLD NEW   (defaults: 20 runs each, the last processor)
set -euo pipefail

usage() { echo "usage: $0 [-n RUNS] [-c PROCESSOR] OLD NEW" >&2; exit 2; }
runs=20
processor=$(($(nproc) - 1))
while getopts n:c: flag; do
  case $flag in
    n) runs=$OPTARG ;;
    c) processor=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || usage
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "runs must be a positive number: $runs" >&2; exit 2; }
builds=("$1" "$2")

# Prints the bench's signature and search time in seconds, on one line.
bench_once() {
  local out
  out=$(taskset -c "$processor" "$1" bench 2>/dev/null) || { echo "$1 bench failed" >&2; exit 1; }
  awk '/^signature = / { s = $3 } /^time = / { t = $3 } END { print s, t }' <<<"$out"
}

declare -A times signature
for ((i = 0; i < runs; ++i)); do
  for k in 0 1; do
    result=$(bench_once "${builds[k]}") || exit 1
    read -r sig seconds <<<"$result"
    [ -n "$seconds" ] || { echo "${builds[k]} bench printed no signature and time" >&2; exit 1; }
    if [ -z "${signature[$k]:-}" ]; then
      signature[$k]=$sig
    elif [ "$sig" != "${signature[$k]}" ]; then
      echo "${builds[k]} gave signature ${signature[$k]}, then $sig" >&2
      exit 1
    fi
    times[$k]+="$seconds "
  done
  if [ "${signature[0]}" != "${signature[1]}" ]; then
    echo "the builds search differently: signatures ${signature[0]} and ${signature[1]}" >&2
    exit 1
  fi
done

# Fastest, lower quartile and median of the times on standard input.
figures() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print v[1], v[int((NR + 3) / 4)], m }'; }
read -r old_min old_q1 old_med <<<"$(tr ' ' '\n' <<<"${times[0]}" | grep . | figures)"
read -r new_min new_q1 new_med <<<"$(tr ' ' '\n' <<<"${times[1]}" | grep . | figures)"

echo "bench signature ${signature[0]}, $runs runs of each build in turn on processor $processor"
printf '%-10s %9s %14s %9s\n' "" fastest "lower quartile" median
printf '%-10s %9.3f %14.3f %9.3f   seconds, %s\n' OLD "$old_min" "$old_q1" "$old_med" "${builds[0]}"
printf '%-10s %9.3f %14.3f %9.3f   seconds, %s\n' NEW "$new_min" "$new_q1" "$new_med" "${builds[1]}"
awk -v a="$old_min" -v b="$new_min" -v c="$old_q1" -v d="$new_q1" -v e="$old_med" -v f="$new_med" \
  'BEGIN { printf "%-10s %9.4f %14.4f %9.4f\n", "NEW / OLD", b / a, d / c, f / e }'
