#!/usr/bin/env bash
# Runs the bench twice and fails unless both runs print the same output apart
# from the times: the same info lines and the same signature. With a second
# argument, writes the signature line to that file, so that builds can be
# compared with each other.
# Usage: tools/check_bench.sh path/to/kelvarin [signature-file]
set -euo pipefail

engine=$1
strip_times() { sed -e 's/ time [0-9]*/ time/' -e 's/^time = .*/time =/'; }

first=$("$engine" bench | strip_times)
second=$("$engine" bench | strip_times)

signature=$(sed -n 's/^signature = //p' <<<"$first")
[ -n "$signature" ] || { echo "no signature line" >&2; exit 1; }
positions=$(grep -c '^[^ ]* [wb] ' <<<"$first")
[ "$positions" -eq 20 ] || { echo "expected 20 positions, got $positions" >&2; exit 1; }
if [ "$first" != "$second" ]; then
  echo "bench output differs between two runs:" >&2
  diff <(echo "$first") <(echo "$second") >&2 || true
  exit 1
fi
echo "signature = $signature (twice)"
[ $# -lt 2 ] || echo "signature = $signature" >"$2"
