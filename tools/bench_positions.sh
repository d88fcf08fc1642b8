# Sourced by the scripts that search the bench positions: sets the array
# bench_fens to the 20 positions of src/front/bench.cpp as full FENs (the
# source leaves out the move counters of some, and the castling and
# en-passant fields of two), or exits when the source does not hold 20.
# Needs $tools_dir, the folder of the scripts.
mapfile -t bench_fens < <(
  sed -n '/BENCH_POSITIONS\[\] = {/,/};/s/^ *"\([^"]*\)",*$/\1/p' "$tools_dir/../src/front/bench.cpp" |
    awk '{
      castling = "-"; ep = "-"; i = 3
      if ($i ~ /^([KQkq]+|-)$/) { castling = $i; i++ }
      if ($i ~ /^([a-h][36]|-)$/) { ep = $i; i++ }
      halfmove = ($i ~ /^[0-9]+$/) ? $i : 0
      fullmove = ($(i + 1) ~ /^[0-9]+$/) ? $(i + 1) : 1
      print $1, $2, castling, ep, halfmove, fullmove
    }'
)
if [ ${#bench_fens[@]} -ne 20 ]; then
  echo "$(basename "$0"): found ${#bench_fens[@]} bench positions in src/front/bench.cpp, not 20" >&2
  exit 1
fi
