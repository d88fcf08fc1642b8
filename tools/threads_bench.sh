#!/usr/bin/env bash
# Prints a UCI engine's search speed at several thread counts, each as a
# ratio to the first count, on the 20 bench positions of src/front/bench.cpp.
# For each thread count a fresh engine process gets Threads and Hash, then
# for each position "ucinewgame", "position fen", "go movetime". Its speed is
# the sum over the positions of the nodes of its last info line before
# bestmove over the sum of the time on that same line: the engine's own count
# on its own clock, which stays consistent when its last report comes before
# the end of the search (an engine that gives no time there is timed from
# "go" to "bestmove"). An engine without a Threads option runs on one thread
# throughout and shows ratios near 1.
# Usage: tools/threads_bench.sh [-t 'THREADS ...'] [-m MILLISECONDS] [-H MB] [ENGINE]
#   -t  thread counts (default '1 2 4 8'; commas work too)
#   -m  movetime of each search (default 1000)
#   -H  Hash in MB (default 64)
#   ENGINE  a path, or a command on PATH or in /usr/games (default build/kelvarin)
set -euo pipefail

export PATH=$PATH:/usr/games
tools_dir=$(dirname "$(realpath "$0")")

usage() {
  sed -n '/^# Usage:/,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

thread_counts="1 2 4 8" movetime=1000 hash=64
while getopts t:m:H:h flag; do
  case $flag in
    t) thread_counts=${OPTARG//,/ } ;;
    m) movetime=$OPTARG ;;
    H) hash=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -le 1 ] || usage
engine=${1:-build/kelvarin}

read -ra counts <<<"$thread_counts"
[ ${#counts[@]} -gt 0 ] || usage
for n in "${counts[@]}" "$movetime" "$hash"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "threads_bench: '$n' is not a positive number" >&2; exit 2; }
done
if [[ $engine == */* ]]; then
  [ -x "$engine" ] || { echo "threads_bench: $engine is not an executable" >&2; exit 2; }
else
  engine=$(command -v "$engine") || { echo "threads_bench: no engine '${1:-}'" >&2; exit 2; }
fi

# shellcheck source=tools/bench_positions.sh
. "$tools_dir/bench_positions.sh"
fens=("${bench_fens[@]}")

now_us() { echo "${EPOCHREALTIME/./}"; }

# Reads engine lines until one starts with $1, failing after $2 seconds.
expect() {
  local line
  while IFS= read -r -t "$2" line <&"${ENGINE[0]}"; do
    [[ $line == "$1"* ]] && return 0
    lines+=("$line")
  done
  echo "threads_bench: no '$1' from the engine (it ended, or took more than $2 s)" >&2
  exit 1
}

# One engine process at $1 threads: sets total_nodes and total_us.
run() {
  local threads=$1 fen line nodes time_ms start elapsed_us lines
  total_nodes=0 total_us=0
  coproc ENGINE { "$engine" 2>/dev/null; }
  lines=()
  echo uci >&"${ENGINE[1]}"
  expect uciok 20
  if printf '%s\n' "${lines[@]}" | grep -qi '^option name Threads type'; then
    echo "setoption name Threads value $threads" >&"${ENGINE[1]}"
  fi
  printf 'setoption name Hash value %s\nisready\n' "$hash" >&"${ENGINE[1]}"
  expect readyok 60
  for fen in "${fens[@]}"; do
    printf 'ucinewgame\nposition fen %s\nisready\n' "$fen" >&"${ENGINE[1]}"
    expect readyok 60
    lines=()
    start=$(now_us)
    echo "go movetime $movetime" >&"${ENGINE[1]}"
    expect bestmove $((movetime / 1000 + 30))
    elapsed_us=$(($(now_us) - start))
    nodes="" time_ms=""
    for line in "${lines[@]}"; do
      [[ $line =~ ^info.*\ nodes\ ([0-9]+) ]] || continue
      nodes=${BASH_REMATCH[1]} time_ms=""
      [[ $line =~ \ time\ ([0-9]+) ]] && time_ms=${BASH_REMATCH[1]}
    done
    [ -n "$nodes" ] || { echo "threads_bench: no node count before bestmove for $fen" >&2; exit 1; }
    total_nodes=$((total_nodes + nodes))
    if [ -n "$time_ms" ] && [ "$time_ms" -gt 0 ]; then
      total_us=$((total_us + time_ms * 1000))
    else
      total_us=$((total_us + elapsed_us))
    fi
  done
  echo quit >&"${ENGINE[1]}"
  wait "$ENGINE_PID" 2>/dev/null || true
}

cores=$(nproc)
name=$(printf 'uci\nquit\n' | "$engine" 2>/dev/null | sed -n 's/^id name //p' | head -1)
echo "engine: ${name:-?} ($engine)"
echo "machine: $cores cores (nproc); ${#fens[@]} bench positions, go movetime $movetime, Hash $hash MB"
printf 'uci\nquit\n' | "$engine" 2>/dev/null | grep -qi '^option name Threads type' ||
  echo "warning: the engine has no Threads option: every count runs on one thread"
for n in "${counts[@]}"; do
  [ "$n" -le "$cores" ] || echo "warning: $n threads on $cores cores"
done

printf '%8s %14s %10s %14s %8s\n' threads nodes seconds nodes/sec ratio
base_nps=""
for n in "${counts[@]}"; do
  run "$n"
  nps=$((total_nodes * 1000000 / total_us))
  [ -n "$base_nps" ] || base_nps=$nps
  awk -v t="$n" -v n="$total_nodes" -v us="$total_us" -v nps="$nps" -v base="$base_nps" \
    'BEGIN { printf "%8d %14d %10.2f %14d %8.2f\n", t, n, us / 1e6, nps, nps / base }'
done
