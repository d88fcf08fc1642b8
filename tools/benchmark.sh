#!/usr/bin/env bash
# Prints Kelvarin's speed figures next to those of reference engines, when
# their Debian packages are installed:
#   start-up: time from program start to "uciok" (the KPK bitbase is built on every start);
#   perft: the self-test's leaf/sec, and stockfish's "go perft" on the same five counts.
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
ours=$("$engine" perft | sed -n 's/^speed: \([0-9]*\) leaf\/sec$/\1/p')
[ -n "$ours" ] || { echo "kelvarin perft self-test failed" >&2; exit 1; }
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
