#!/usr/bin/env bash
# Prints Kelvarin's speed figures next to those of reference engines, when
# their Debian packages are installed:
#   start-up: time from program start to "uciok" (the KPK bitbase is built on every start);
#   perft: the self-test's leaf/sec, and stockfish's "go perft" on the same five counts;
#   search: the bench's nodes/sec, and glaurung's and toga2's own nodes/sec for
#   "go movetime 2000" on the same 20 positions, one thread. The bench, a few
#   seconds long, runs before and after each reference engine, and its figure
#   is the runs' nodes over their time, as the references' figures are sums
#   over their 40 seconds: a slow spell of a shared machine weighs on both.
# Usage: tools/benchmark.sh [path/to/kelvarin]   (default: build/kelvarin)
set -euo pipefail

engine=${1:-build/kelvarin}
PATH=$PATH:/usr/games

now_ns() { date +%s%N; }

perft_positions=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|6"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1|7"
  "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1|6"
  "rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6|5"
)
perft_total=1267632569

echo "== start-up (program start to uciok, then exit) =="
startup_runs=50
start=$(now_ns)
for ((i = 0; i < startup_runs; ++i)); do echo uci | "$engine" >/dev/null; done
echo "kelvarin:  $(( ($(now_ns) - start) / startup_runs / 1000 )) us per start (mean of $startup_runs)"

echo "== perft (move generation + make/unmake) =="
perft_out=$("$engine" perft) || { grep '^perft: ' <<<"$perft_out" >&2; echo "kelvarin perft self-test failed" >&2; exit 1; }
ours=$(sed -n 's/^speed: \([0-9]*\) leaf\/sec$/\1/p' <<<"$perft_out")
[ -n "$ours" ] || { echo "kelvarin perft printed no speed" >&2; exit 1; }
echo "kelvarin:  $ours leaf/sec"

if command -v stockfish >/dev/null; then
  script=""
  for entry in "${perft_positions[@]}"; do
    script+="position fen ${entry%|*}"$'\n'"go perft ${entry#*|}"$'\n'
  done
  start=$(now_ns)
  counted=$(printf '%sisready\nquit\n' "$script" | stockfish | awk '/^Nodes searched:/ { n += $3 } END { print n }')
  elapsed_ns=$(( $(now_ns) - start ))
  [ "$counted" = "$perft_total" ] || echo "stockfish counted $counted leaves, expected $perft_total" >&2
  theirs=$(( perft_total * 1000000000 / elapsed_ns ))
  echo "stockfish: $theirs leaf/sec"
  awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio:     %.2f\n", a / b }'
else
  echo "stockfish: not installed (apt-get install stockfish)"
fi

echo
echo "== search (the bench: 20 positions to depth 12) =="
bench_out=$(mktemp)
trap 'rm -f "$bench_out"' EXIT
# One bench run: its nodes/sec, the node total and the seconds.
bench_once() {
  "$engine" bench >"$bench_out"
  local nodes seconds
  nodes=$(sed -n 's/^signature = //p' "$bench_out")
  seconds=$(sed -n 's/^time = //p' "$bench_out")
  [ -n "$nodes" ] && [ -n "$seconds" ] || { echo "kelvarin bench failed" >&2; exit 1; }
  awk -v n="$nodes" -v s="$seconds" 'BEGIN { printf "%d %d %s\n", n / s, n, s }'
}
bench_runs=("$(bench_once)")

# A reference engine's own figures for "go movetime 2000" on each bench
# position, one thread: the nodes and milliseconds of its last report, summed.
reference_nps() {
  local program=$1 line fen total_nodes=0 total_ms=0 nodes ms
  coproc REF { "$program" 2>/dev/null; }
  printf 'uci\nsetoption name Threads value 1\nisready\n' >&"${REF[1]}"
  while read -r line <&"${REF[0]}"; do [ "$line" = readyok ] && break; done
  while read -r fen; do
    printf 'position fen %s\ngo movetime 2000\n' "$fen" >&"${REF[1]}"
    nodes=0 ms=0
    while read -r line <&"${REF[0]}"; do
      case $line in
        bestmove*) break ;;
        info*" nodes "*" time "* | info*" time "*" nodes "*)
          nodes=$(sed -n 's/.* nodes \([0-9]*\).*/\1/p' <<<"$line")
          ms=$(sed -n 's/.* time \([0-9]*\).*/\1/p' <<<"$line") ;;
      esac
    done
    total_nodes=$((total_nodes + nodes)) total_ms=$((total_ms + ms))
  done < <(grep -E '^[^ ]+ [wb] ' "$bench_out")
  printf 'quit\n' >&"${REF[1]}"
  wait "$REF_PID" 2>/dev/null || true
  [ "$total_ms" -gt 0 ] && echo $((total_nodes * 1000 / total_ms))
}

declare -A theirs
for program in glaurung toga2; do
  if command -v "$program" >/dev/null; then
    theirs[$program]=$(reference_nps "$program")
    bench_runs+=("$(bench_once)")
  fi
done

signatures=$(printf '%s\n' "${bench_runs[@]}" | awk '{ print $2 }' | sort -u)
[ "$(wc -l <<<"$signatures")" = 1 ] || { echo "bench signatures differ between runs: $signatures" >&2; exit 1; }
read -r ours nodes seconds < <(printf '%s\n' "${bench_runs[@]}" |
  awk '{ n += $2; s += $3 } END { printf "%d %d %.3f\n", n / s, n, s }')
echo "kelvarin:  $ours nodes/sec ($nodes nodes in $seconds s: ${#bench_runs[@]} runs of signature $signatures, at$(printf ' %s' "${bench_runs[@]%% *}") nodes/sec)"
for program in glaurung toga2; do
  if [ -n "${theirs[$program]:-}" ]; then
    printf '%-10s %s nodes/sec (go movetime 2000 on the same positions)\n' "$program:" "${theirs[$program]}"
    awk -v a="$ours" -v b="${theirs[$program]}" -v p="$program" 'BEGIN { printf "ratio:     %.2f (kelvarin / %s)\n", a / b, p }'
  else
    echo "$program: not installed (apt-get install $program)"
  fi
done
