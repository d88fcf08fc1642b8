#!/usr/bin/env bash
# How late the engine answers, by thread count: "go movetime 100" (from the
# "go" to "bestmove", less the 100 ms), "stop" after "go infinite" (from the
# "stop" to "bestmove") and "quit" during "go infinite" (from the "quit" to
# the end of the process), from the start position; then the same in a first
# iteration that takes long (MultiPV 256 in a position of many legal moves),
# each try after "ucinewgame": "go movetime 10", "go wtime 300 btime 300"
# (the time to "bestmove") and "stop" 50 ms after "go infinite".
# Each figure is the mean and the worst of `runs` tries, in milliseconds. The
# machine's processor count is printed first: the figures for more threads
# than that measure how the engine copes with threads waiting for a core.
# Usage: tools/limit_latency.sh [path/to/kelvarin [runs [threads...]]]
#        (default: build/kelvarin, 5 runs, threads 1 8 128 1024)
set -euo pipefail
cd "$(dirname "$0")/.."
engine=${1:-build/kelvarin}
runs=${2:-5}
counts=("${@:3}")
[ ${#counts[@]} -gt 0 ] || counts=(1 8 128 1024)
# A reply that takes longer than this is reported as lost.
reply_timeout=120
queens_fen='qqqqkqqq/8/8/8/8/8/8/QQQQKQQQ w - - 0 1'
# Each try of it in a new game: the table does not carry the last try's first iteration.
fresh_queens="ucinewgame
position fen $queens_fen"

now_us() { echo "${EPOCHREALTIME/./}"; }

# Starts the engine with the setoption lines given and waits for "readyok".
start_engine() {
  coproc ENGINE { "$engine"; }
  exec {to_engine}>&"${ENGINE[1]}"
  exec {from_engine}<&"${ENGINE[0]}"
  engine_pid=$ENGINE_PID
  local option
  for option in "$@"; do printf 'setoption name %s\n' "$option" >&"$to_engine"; done
  printf 'isready\n' >&"$to_engine"
  wait_for readyok
}

stop_engine() {
  printf 'quit\n' >&"$to_engine" 2>/dev/null || true
  wait "$engine_pid" 2>/dev/null || true
  exec {to_engine}>&- {from_engine}<&-
}

# Reads lines until one starts with the word; fails after the timeout.
wait_for() {
  local line
  while read -r -t "$reply_timeout" line <&"$from_engine"; do [[ $line == "$1"* ]] && return 0; done
  echo "limit_latency.sh: no '$1' within ${reply_timeout} s" >&2
  return 1
}

# Reads what the engine printed so far, for at most a second.
drain() {
  local line deadline=$(($(now_us) + 1000000))
  while (($(now_us) < deadline)) && read -r -t 0.02 line <&"$from_engine"; do :; done
}

# Adds a figure in microseconds to the tries of one measurement.
record() { figures+=("$1"); }
# Prints "mean M ms, worst W ms" of the tries recorded (in a subshell: the caller forgets them).
summary() {
  local total=0 worst=${figures[0]} f
  for f in "${figures[@]}"; do
    total=$((total + f))
    ((f > worst)) && worst=$f
  done
  local mean=$((total / ${#figures[@]}))
  printf 'mean %5d.%d ms, worst %5d.%d ms' $((mean / 1000)) $((mean % 1000 / 100)) $((worst / 1000)) $((worst % 1000 / 100))
}

# "go" with a limit of `ms` milliseconds: the time past the limit.
late_go() { # position go ms
  local start
  printf '%s\nisready\n' "$1" >&"$to_engine"
  wait_for readyok
  start=$(now_us)
  printf '%s\n' "$2" >&"$to_engine"
  wait_for bestmove
  record $(($(now_us) - start - $3 * 1000))
}

# "stop" `pause` seconds after "go infinite": the time to "bestmove".
stop_reply() { # position pause
  local start
  printf '%s\nisready\n' "$1" >&"$to_engine"
  wait_for readyok
  printf 'go infinite\n' >&"$to_engine"
  sleep "$2"
  drain
  start=$(now_us)
  printf 'stop\n' >&"$to_engine"
  wait_for bestmove
  record $(($(now_us) - start))
}

# "quit" `pause` seconds after "go infinite", in an engine of its own: the
# time to the end of the process.
quit_reply() { # position pause setoption...
  local position=$1 pause=$2 start
  start_engine "${@:3}"
  printf '%s\ngo infinite\n' "$position" >&"$to_engine"
  sleep "$pause"
  drain
  start=$(now_us)
  printf 'quit\n' >&"$to_engine"
  wait "$engine_pid" 2>/dev/null || true
  record $(($(now_us) - start))
  exec {to_engine}>&- {from_engine}<&-
}

figures=()
echo "engine $engine ($("$engine" --version)), $(nproc) processors, $runs runs each"
echo "start position:"
for threads in "${counts[@]}"; do
  start_engine "Threads value $threads"
  for ((i = 0; i < runs; ++i)); do late_go 'position startpos' 'go movetime 100' 100; done
  movetime=$(summary) && figures=()
  for ((i = 0; i < runs; ++i)); do stop_reply 'position startpos' 0.5; done
  stop=$(summary) && figures=()
  stop_engine
  for ((i = 0; i < runs; ++i)); do quit_reply 'position startpos' 0.5 "Threads value $threads"; done
  quit=$(summary) && figures=()
  printf '  Threads %4d  movetime 100 late: %s | stop: %s | quit: %s\n' "$threads" "$movetime" "$stop" "$quit"
done

echo "a long first iteration: MultiPV 256, position fen $queens_fen:"
for threads in 1 8; do
  start_engine "Threads value $threads" 'MultiPV value 256'
  for ((i = 0; i < runs; ++i)); do late_go "$fresh_queens" 'go movetime 10' 10; done
  movetime=$(summary) && figures=()
  for ((i = 0; i < runs; ++i)); do late_go "$fresh_queens" 'go wtime 300 btime 300' 0; done
  clock=$(summary) && figures=()
  for ((i = 0; i < runs; ++i)); do stop_reply "$fresh_queens" 0.05; done
  stop=$(summary) && figures=()
  stop_engine
  printf '  Threads %4d  movetime 10 late: %s | wtime 300 answered after: %s | stop: %s\n' "$threads" "$movetime" \
    "$clock" "$stop"
done
