#!/usr/bin/env bash
# Runs the bench twice (see KELVARIN_BENCH_ONCE) and fails unless both runs print the same output apart
# from the times and speeds: the same info lines and the same signature, which
# must also be the one README.md gives, so that a change to the search says so
# there. With a second argument, writes the signature line to that file, so
# that builds can be compared with each other.
# KELVARIN_RUNNER names a program to run the engine with, such as wine.
# KELVARIN_BENCH_ONCE=1 runs it once: under an emulator, where a run is slow
# and the signature is what is in question, the native builds having shown
# that two runs agree.
# Usage: tools/check_bench.sh path/to/kelvarin [signature-file]
set -euo pipefail

read -ra runner <<<"${KELVARIN_RUNNER:-}"
engine=$1
readme=$(dirname "$0")/../README.md
strip_times() { sed -e 's/ time [0-9]*/ time/' -e 's/ nps [0-9]*/ nps/' -e 's/^time = .*/time =/' -e 's/^\([0-9]*\) nodes [0-9]* nps$/\1 nodes nps/'; }

first=$("${runner[@]}" "$engine" bench | strip_times)
if [ "${KELVARIN_BENCH_ONCE:-}" = 1 ]; then
  second=$first
else
  second=$("${runner[@]}" "$engine" bench | strip_times)
fi

signature=$(sed -n 's/^signature = //p' <<<"$first")
[ -n "$signature" ] || { echo "no signature line" >&2; exit 1; }
positions=$(grep -c '^[^ ]* [wb] ' <<<"$first")
[ "$positions" -eq 20 ] || { echo "expected 20 positions, got $positions" >&2; exit 1; }
last=$(tail -n 1 <<<"$first")
[ "$last" = "$signature nodes nps" ] || { echo "the last line is not '$signature nodes N nps': $last" >&2; exit 1; }
if [ "$first" != "$second" ]; then
  echo "bench output differs between two runs:" >&2
  diff <(echo "$first") <(echo "$second") >&2 || true
  exit 1
fi
[ "${KELVARIN_BENCH_ONCE:-}" = 1 ] || echo "signature = $signature (twice)"
[ $# -lt 2 ] || echo "signature = $signature" >"$2"

documented=$(sed -n 's/^Bench signature: `\([0-9]*\)`.*/\1/p' "$readme")
[ "$(wc -w <<<"$documented")" -eq 1 ] ||
  { echo "README.md must have one line starting 'Bench signature: \`N\`'" >&2; exit 1; }
if [ "$signature" != "$documented" ]; then
  echo "bench signature $signature is not README.md's $documented: a change that alters the search" \
       "must give its new signature in README.md ('Bench signature: \`$signature\`')" >&2
  exit 1
fi
echo "signature = $signature as in README.md"
