#!/usr/bin/env bash
# Prints Kelvarin's speed figures next to those of reference engines, when
# their Debian packages are installed:
#   start-up: time from program start to "uciok" (the KPK bitbase is built on every start);
#   perft: leaves per second on the self-test's five counts, Kelvarin's "perft N"
#   against stockfish's "go perft N";
#   search: nodes per second of kelvarin, glaurung, toga2 and ethereal-chess,
#   each measured the same way: one thread, "go movetime 1000" on each of the
#   bench's 20 positions, the last node count the engine reports over the
#   wall time from "go" to "bestmove" as this script sees it, and the median
#   over the positions.
# Every engine runs for the whole script and they take turns position by
# position (in an order that rotates), so that a busy spell of a shared
# machine weighs on all of them alike. Each round gives one figure per engine
# and one ratio per reference; with several rounds, the median ratio and
# its spread close the output.
# Usage: tools/benchmark.sh [-r ROUNDS] [path/to/kelvarin]   (defaults: 1, build/kelvarin)
set -euo pipefail

rounds=1
while getopts r: flag; do
  case $flag in
    r) rounds=$OPTARG ;;
    *) echo "usage: $0 [-r ROUNDS] [path/to/kelvarin]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "rounds must be a positive number: $rounds" >&2; exit 2; }
engine=$(realpath "${1:-build/kelvarin}")
PATH=$PATH:/usr/games

SEARCH_MILLIS=1000
HASH_MB=16
# Longer than any perft count or search here takes, even on a busy machine.
REPLY_TIMEOUT=300

perft_positions=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|6"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1|7"
  "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1|6"
  "rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6|5"
)
perft_total=1267632569

# Microseconds since the epoch, without starting a process.
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

work=$(mktemp -d)
declare -A to_engine from_engine engine_pid
cleanup() {
  for name in "${!engine_pid[@]}"; do kill "${engine_pid[$name]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a UCI engine that stays up for the whole script, talked to through two FIFOs.
start_engine() {
  local name=$1 program=$2
  mkfifo "$work/$name.in" "$work/$name.out"
  "$program" <"$work/$name.in" >"$work/$name.out" 2>/dev/null &
  engine_pid[$name]=$!
  exec {to_engine[$name]}>"$work/$name.in" {from_engine[$name]}<"$work/$name.out"
}
send() { printf '%s\n' "${@:2}" >&"${to_engine[$1]}"; }
# Reads the engine's lines up to one matching the pattern, left in $line.
read_until() {
  local name=$1 pattern=$2
  while IFS= read -r -t "$REPLY_TIMEOUT" line <&"${from_engine[$name]}"; do
    [[ $line =~ $pattern ]] && return 0
  done
  echo "$name stopped answering (waiting for /$pattern/)" >&2
  exit 1
}
set_up() {
  local name=$1
  shift
  send "$name" uci "$@" isready
  read_until "$name" '^readyok'
}

echo "== start-up (program start to uciok, then exit) =="
startup_runs=50
start=$(now_us)
for ((i = 0; i < startup_runs; ++i)); do echo uci | "$engine" >/dev/null; done
echo "kelvarin:  $((($(now_us) - start) / startup_runs)) us per start (mean of $startup_runs)"

# The bench positions as the engine reads them, whole FENs that every engine takes.
bench_out=$("$engine" bench) || { echo "kelvarin bench failed" >&2; exit 1; }
mapfile -t bench_positions < <(grep -E '^[^ ]+ [wb] ' <<<"$bench_out")
[ ${#bench_positions[@]} -eq 20 ] || { echo "kelvarin bench printed ${#bench_positions[@]} positions, not 20" >&2; exit 1; }
echo "bench $(grep '^signature' <<<"$bench_out")"

search_engines=(kelvarin)
start_engine kelvarin "$engine"
set_up kelvarin "setoption name Threads value 1" "setoption name Hash value $HASH_MB"
for program in glaurung toga2 ethereal-chess; do
  if command -v "$program" >/dev/null; then
    search_engines+=("$program")
    start_engine "$program" "$(command -v "$program")"
    # Toga II has its own name for the thread count.
    set_up "$program" "setoption name Threads value 1" "setoption name Number of Threads value 1" \
      "setoption name Hash value $HASH_MB"
  else
    echo "$program: not installed (apt-get install $program)"
  fi
done
have_stockfish=false
if command -v stockfish >/dev/null; then
  have_stockfish=true
  start_engine stockfish "$(command -v stockfish)"
  set_up stockfish "setoption name Threads value 1"
else
  echo "stockfish: not installed (apt-get install stockfish)"
fi

# One perft count: the microseconds it took and the leaves counted.
perft_once() {
  local name=$1 fen=$2 depth=$3 begin
  send "$name" "position fen $fen" isready
  read_until "$name" '^readyok'
  begin=$(now_us)
  if [ "$name" = stockfish ]; then
    send "$name" "go perft $depth"
    read_until "$name" '^Nodes searched: [0-9]+'
    leaves=${line##* }
  else
    send "$name" "perft $depth"
    read_until "$name" '^[0-9]+$'
    leaves=$line
  fi
  echo "$(($(now_us) - begin)) $leaves"
}

# Nodes per second of one timed search from a fresh game.
search_once() {
  local name=$1 fen=$2 begin nodes=0
  send "$name" ucinewgame "position fen $fen" isready
  read_until "$name" '^readyok'
  begin=$(now_us)
  send "$name" "go movetime $SEARCH_MILLIS"
  while IFS= read -r -t "$REPLY_TIMEOUT" line <&"${from_engine[$name]}"; do
    [[ $line =~ ^bestmove ]] && break
    [[ $line =~ \ nodes\ ([0-9]+) ]] && nodes=${BASH_REMATCH[1]}
  done
  [[ $line =~ ^bestmove ]] || { echo "$name stopped answering during a search" >&2; exit 1; }
  echo $((nodes * 1000000 / ($(now_us) - begin)))
}

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%d\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Median, lowest and highest of the numbers on standard input.
spread() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f (%.2f to %.2f)", m, v[1], v[NR] }'; }

declare -A ratios
for ((round = 1; round <= rounds; ++round)); do
  echo
  echo "== round $round of $rounds =="
  if $have_stockfish; then
    ours_us=0 theirs_us=0 ours_leaves=0 theirs_leaves=0
    for ((p = 0; p < ${#perft_positions[@]}; ++p)); do
      entry=${perft_positions[p]}
      order=(kelvarin stockfish)
      (((p + round) % 2)) && order=(stockfish kelvarin)
      for name in "${order[@]}"; do
        counted=$(perft_once "$name" "${entry%|*}" "${entry#*|}")
        read -r us leaves <<<"$counted"
        if [ "$name" = kelvarin ]; then
          ours_us=$((ours_us + us)) ours_leaves=$((ours_leaves + leaves))
        else
          theirs_us=$((theirs_us + us)) theirs_leaves=$((theirs_leaves + leaves))
        fi
      done
    done
    for counted in "$ours_leaves" "$theirs_leaves"; do
      [ "$counted" = "$perft_total" ] || { echo "a perft count came to $counted leaves, not $perft_total" >&2; exit 1; }
    done
    ours=$((perft_total * 1000000 / ours_us)) theirs=$((perft_total * 1000000 / theirs_us))
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    ratios[perft]+="$ratio "
    echo "perft:  kelvarin $ours leaf/sec, stockfish $theirs leaf/sec, ratio $ratio"
  fi

  declare -A figures=()
  for ((p = 0; p < ${#bench_positions[@]}; ++p)); do
    for ((k = 0; k < ${#search_engines[@]}; ++k)); do
      name=${search_engines[(p + round + k) % ${#search_engines[@]}]}
      figures[$name]+="$(search_once "$name" "${bench_positions[p]}") "
    done
  done
  ours=$(tr ' ' '\n' <<<"${figures[kelvarin]}" | grep . | median)
  echo "search: kelvarin $ours nodes/sec (median over the positions)"
  for name in "${search_engines[@]:1}"; do
    theirs=$(tr ' ' '\n' <<<"${figures[$name]}" | grep . | median)
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    ratios[$name]+="$ratio "
    printf 'search: %-14s %s nodes/sec, ratio %s (kelvarin / %s)\n' "$name" "$theirs" "$ratio" "$name"
  done
done

echo
echo "== kelvarin's ratios over $rounds round(s): median (lowest to highest) =="
for name in perft "${search_engines[@]:1}"; do
  [ -n "${ratios[$name]:-}" ] || continue
  label=$name
  [ "$name" = perft ] && label="perft / stockfish"
  printf '%-18s %s\n' "$label" "$(tr ' ' '\n' <<<"${ratios[$name]}" | grep . | spread)"
done
