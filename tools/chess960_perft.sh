#!/usr/bin/env bash
# Holds the Chess960 perft counts of tests/movegen/perft_test.cpp to those of
# Debian's stockfish, run as a black box with UCI_Chess960 on, and to those of
# Kelvarin's own perft command with the option on: prints each position and
# depth with the three counts, and exits 1 when any of them differ.
# With a FEN and a depth, prints stockfish's counts for depths 1 to that one
# instead, as the tests' table writes them, for a new position. Exits 77, the
# tests' code for skipped, where stockfish is not installed.
# Usage: tools/chess960_perft.sh [path/to/kelvarin]   (default: build/kelvarin)
#        tools/chess960_perft.sh --count FEN DEPTH
set -euo pipefail
cd "$(dirname "$0")/.."
PATH=$PATH:/usr/games
command -v stockfish >/dev/null || { echo "stockfish is not installed (apt-get install stockfish)" >&2; exit 77; }

# The leaf counts of `go perft` for each "FEN|DEPTH" line on standard input, one a line.
stockfish_counts() {
  local entry script="setoption name UCI_Chess960 value true"$'\n'
  while read -r entry; do script+="position fen ${entry%|*}"$'\n'"go perft ${entry#*|}"$'\n'; done
  printf '%sisready\nquit\n' "$script" | stockfish | sed -n 's/^Nodes searched: //p'
}

# The same from Kelvarin's perft command, whose total is the one bare number
# it prints. The input stays open until the total is there: its end, like
# "quit", would end a long count.
kelvarin_counts() {
  local entry line
  coproc KELVARIN { "$engine"; }
  echo "setoption name UCI_Chess960 value true" >&"${KELVARIN[1]}"
  while read -r entry; do
    printf 'position fen %s\nperft %s\n' "${entry%|*}" "${entry#*|}" >&"${KELVARIN[1]}"
    while read -r line <&"${KELVARIN[0]}"; do
      if [[ $line =~ ^[0-9]+$ ]]; then
        echo "$line"
        break
      fi
    done
  done
  echo quit >&"${KELVARIN[1]}"
  wait "$KELVARIN_PID" 2>/dev/null || true
}

if [ "${1:-}" = --count ]; then
  fen=$2 depth=$3
  counts=$(for ((d = 1; d <= depth; ++d)); do echo "$fen|$d"; done | stockfish_counts | paste -sd, - | sed 's/,/, /g')
  echo "{\"$fen\", {$counts}},"
  exit 0
fi

engine=${1:-build/kelvarin}
# The table's entries, {"FEN", {count at depth 1, 2, ...}}, joined into one line each.
entries=$(sed -n '/^const PerftCase CHESS960_PERFT_CASES\[\] = {/,/^};/p' tests/movegen/perft_test.cpp |
  tr '\n' ' ' | grep -oE '\{"[^"]+", *\{[0-9, ]+\}\}' | sed -E 's/^\{"([^"]+)", *\{([0-9, ]+)\}\}$/\1|\2/')
[ -n "$entries" ] || { echo "no CHESS960_PERFT_CASES table in tests/movegen/perft_test.cpp" >&2; exit 1; }

queries=() expected=()
while IFS='|' read -r fen counts; do
  depth=0
  for count in ${counts//,/ }; do
    depth=$((depth + 1))
    queries+=("$fen|$depth")
    expected+=("$count")
  done
done <<<"$entries"

mapfile -t theirs < <(printf '%s\n' "${queries[@]}" | stockfish_counts)
mapfile -t ours < <(printf '%s\n' "${queries[@]}" | kelvarin_counts)
wrong=0
for i in "${!queries[@]}"; do
  verdict=ok
  if [ "${theirs[i]:-}" != "${expected[i]}" ] || [ "${ours[i]:-}" != "${expected[i]}" ]; then
    verdict=DIFFERENT
    wrong=$((wrong + 1))
  fi
  printf '%s depth %s: test %s, stockfish %s, kelvarin %s: %s\n' "${queries[i]%|*}" "${queries[i]#*|}" \
    "${expected[i]}" "${theirs[i]:-none}" "${ours[i]:-none}" "$verdict"
done
echo "${#queries[@]} counts, $wrong different"
[ "$wrong" -eq 0 ]
