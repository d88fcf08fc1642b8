#!/usr/bin/env bash
# Checks kelvarin annotate's output with the programs that read it: the games
# of the PGN fixtures annotated in one run, and again spread over jobs of two
# games each by GNU parallel, must be the same text; Debian's pgn-extract
# reads them without a warning; every graph is well-formed XML (xmllint) and
# the JSON summary is JSON (python3). Exits 77, the tests' code for skipped,
# where parallel, pgn-extract or xmllint is not installed.
# Usage: tools/check_annotate.sh path/to/kelvarin WORK_FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
PATH=$PATH:/usr/games
engine=$1
work=$2
for program in parallel pgn-extract xmllint python3; do
  command -v "$program" >/dev/null || { echo "check_annotate: $program is not installed" >&2; exit 77; }
done
# moreutils has a 'parallel' of its own, without --pipe.
parallel --version 2>/dev/null | grep -q "GNU parallel" ||
  { echo "check_annotate: parallel is not GNU parallel" >&2; exit 77; }

rm -rf "$work"
mkdir -p "$work"
# The file with a byte order mark and an escape line first: a job of its own cannot start inside it.
cat tests/data/pgn/hand_written.pgn tests/data/pgn/chess960.pgn tests/data/pgn/xboard_match.pgn >"$work/games.pgn"
limits=(--nodes 3000 --jobs 1 --quiet)

"$engine" annotate "${limits[@]}" --graph "$work/graphs" --json "$work/summary.json" -o "$work/one.pgn" "$work/games.pgn"
parallel --will-cite --keep-order --pipe --recstart '[Event ' -N 2 "$engine" annotate "${limits[@]}" \
  <"$work/games.pgn" >"$work/parallel.pgn"

status=0
games=$(grep -c '^\[Event ' "$work/games.pgn")
written=$(grep -c '^\[Event ' "$work/one.pgn")
[ "$written" -eq "$games" ] || { echo "check_annotate: $written games written of $games" >&2; status=1; }
if ! cmp -s "$work/one.pgn" "$work/parallel.pgn"; then
  echo "check_annotate: the games annotated by parallel jobs differ from one run's:" >&2
  diff "$work/one.pgn" "$work/parallel.pgn" | head -n 20 >&2
  status=1
fi
warnings=$(pgn-extract -s -r "$work/one.pgn" 2>&1)
[ -z "$warnings" ] || { echo "check_annotate: pgn-extract warns:" >&2; echo "$warnings" | head -n 20 >&2; status=1; }
graphs=("$work"/graphs/*.svg)
[ "${#graphs[@]}" -eq "$games" ] || { echo "check_annotate: ${#graphs[@]} graphs for $games games" >&2; status=1; }
xmllint --noout "${graphs[@]}" || status=1
python3 -m json.tool "$work/summary.json" >/dev/null || { echo "check_annotate: the summary is no JSON" >&2; status=1; }
[ "$status" -eq 0 ] &&
  echo "check_annotate: $games games the same in one run and in jobs of 2 under parallel; pgn-extract, xmllint and python3 read the output"
exit "$status"
