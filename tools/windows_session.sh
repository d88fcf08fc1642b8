#!/usr/bin/env bash
# One UCI session given to the Windows engine under wine and to a Linux build
# of the same sources: uci, options, positions, go depth 10, go infinite and
# stop, perft 5, eval, SyzygyPath with a drive letter and with a folder whose
# name has an accented letter, then the end of the input. The answers must be
# the same but for times and speeds (and the lines of go infinite, whose
# number is the clock's). Prints the differences and exits 1 for any.
# Usage: tools/windows_session.sh path/to/kelvarin.exe path/to/linux/kelvarin
set -euo pipefail

exe=$(realpath "$1")
linux=$(realpath "$2")
export WINEDEBUG=-all
wine=$(command -v wine64 || command -v wine)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tables=$(realpath "$(dirname "$0")/../tests/data/syzygy")
# Named with an e acute in UTF-8, as a GUI sends it.
accented="$work/tabl$(printf '\303\251')s"
mkdir "$accented"
cp "$tables"/KQvK.* "$tables"/KRvK.* "$tables"/KPvK.* "$accented"/

# The session, its two Syzygy folders as the system names them, given to
# the command after the first two arguments: each command waits for the
# answer of the last, as a GUI's would, and go infinite searches for a
# second before stop. The lines of that search are left out but its bestmove
# line's first word: their number is the clock's. Times and speeds go too.
session() {
  local drive=$1 accented=$2
  shift 2
  coproc ENGINE { "$@" 2>&1; }
  local in=${ENGINE[1]} out=${ENGINE[0]} pid=$ENGINE_PID
  say() { printf '%s\n' "$@" >&"$in"; }
  # The engine's lines up to the first that starts with $1, that one too.
  upto() {
    local line
    while IFS= read -r line <&"$out"; do
      line=${line%$'\r'}
      [ "${2:-}" = quiet ] || sed -E 's/ (time|nps) [0-9]+//g' <<<"$line"
      if [[ $line == "$1"* ]]; then
        [ "${2:-}" = quiet ] && echo "${line%% *} (of go infinite)"
        return 0
      fi
    done
    echo "windows_session: the input ended before '$1'" && return 1
  }
  say uci && upto uciok
  say 'setoption name Hash value 32' 'setoption name Threads value 1' "setoption name SyzygyPath value $drive" \
    isready && upto readyok
  say ucinewgame 'position startpos moves e2e4 e7e5 g1f3 b8c6' 'go depth 10' && upto bestmove
  say 'position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4' 'go infinite'
  sleep 1
  say stop && upto bestmove quiet
  say 'position startpos' 'perft 5' && upto 4865609
  say eval && upto 'eval = '
  say "setoption name SyzygyPath value $accented" 'position fen 8/8/8/3k4/8/8/1Q6/K7 w - - 0 1' 'go depth 8' &&
    upto bestmove
  say 'position fen 8/8/8/8/8/4k3/4P3/4K3 w - - 0 1' 'go depth 6' && upto bestmove
  # The end of the input ends the engine, which says nothing more.
  exec {in}>&-
  cat <&"$out"
  local status=0
  wait "$pid" || status=$?
  echo "exit status $status"
}

session "Z:$(tr / '\\' <<<"$tables")" "Z:$(tr / '\\' <<<"$accented")" "$wine" "$exe" >"$work/windows.txt"
session "$tables" "$accented" "$linux" >"$work/linux.txt"

lines=$(wc -l <"$work/linux.txt")
if ! diff -u "$work/linux.txt" "$work/windows.txt"; then
  echo "windows_session: the Windows engine's answers differ from Linux's" >&2
  exit 1
fi
grep -q '^info string Syzygy: 35 win/draw/loss' "$work/linux.txt" &&
  grep -q '^info string Syzygy: 3 win/draw/loss' "$work/linux.txt" ||
  { echo "windows_session: a Syzygy folder did not load" >&2; cat "$work/linux.txt" >&2; exit 1; }
echo "windows_session: the Windows engine under wine gave the Linux engine's $lines lines, but times"
