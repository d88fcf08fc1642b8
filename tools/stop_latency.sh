#!/usr/bin/env bash
# Measures how long the engine takes from "stop" to "bestmove" on each bench
# position: "go infinite", a pause, then "stop".
# Usage: tools/stop_latency.sh [path/to/kelvarin [threads]]   (default: build/kelvarin, 1)
set -euo pipefail
cd "$(dirname "$0")/.."
engine=${1:-build/kelvarin}
threads=${2:-1}

mapfile -t positions < <(sed -n '/BENCH_POSITIONS\[\] = {/,/^};/s/^ *"\(.*\)",$/\1/p' src/front/bench.cpp)

coproc ENGINE { "$engine"; }
exec {to_engine}>&"${ENGINE[1]}"
printf 'setoption name Threads value %s\nisready\n' "$threads" >&"$to_engine"
while read -r line <&"${ENGINE[0]}"; do [[ $line == readyok ]] && break; done
now_us() { echo "${EPOCHREALTIME/./}"; }

total=0 worst=0
for fen in "${positions[@]}"; do
  printf 'position fen %s\ngo infinite\n' "$fen" >&"$to_engine"
  sleep 0.3
  # Drain what the search printed so far, so only the reply to "stop" is timed.
  while read -r -t 0.05 line <&"${ENGINE[0]}"; do :; done
  start=$(now_us)
  printf 'stop\n' >&"$to_engine"
  while read -r line <&"${ENGINE[0]}"; do [[ $line == bestmove* ]] && break; done
  latency=$(( $(now_us) - start ))
  total=$(( total + latency ))
  (( latency > worst )) && worst=$latency
done
printf 'quit\n' >&"$to_engine"
wait "$ENGINE_PID" 2>/dev/null || true
echo "stop to bestmove over ${#positions[@]} positions, $threads threads: mean $(( total / ${#positions[@]} )) us, worst $worst us"
