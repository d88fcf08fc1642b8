#!/usr/bin/env bash
# Plays two short games of the engine against itself inside XBoard, a real
# GUI, through its PolyGlot UCI adapter, headless under Xvfb, and checks that
# both ended by the rules of chess: no illegal move, time forfeit or protocol
# failure in XBoard's record.
# KELVARIN_RUNNER, where set, is the command that runs the engine, such as
# wine for the Windows one.
# Usage: tools/xboard_games.sh path/to/kelvarin [work-directory]
set -euo pipefail

engine=${KELVARIN_RUNNER:+$KELVARIN_RUNNER }$(realpath "$1")
work=${2:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"
rm -f games.pgn
export PATH=$PATH:/usr/games

for tool in xboard polyglot xvfb-run; do
  command -v "$tool" >/dev/null || { echo "xboard_games: $tool is not installed" >&2; exit 77; }
done

timeout 600 xvfb-run -a xboard -noGUI -fcp "$engine" -fUCI -scp "$engine" -sUCI -mg 2 -tc 0:05 -inc 0.05 \
  -sgf games.pgn -xexit -popupExitMessage false >xboard.log 2>&1 || true

[ -f games.pgn ] || { echo "xboard_games: no games recorded" >&2; cat xboard.log >&2; exit 1; }

games=$(grep -c '^\[Result ' games.pgn || true)
decided=$(grep -cE '^\[Result "(1-0|0-1|1/2-1/2)"\]' games.pgn || true)
endings=$(grep -oE '\{[^{}]*\} *(1-0|0-1|1/2-1/2|\*) *$' games.pgn || true)
echo "$endings"

status=0
[ "$games" -eq 2 ] || { echo "xboard_games: $games games recorded, expected 2" >&2; status=1; }
[ "$decided" -eq "$games" ] || { echo "xboard_games: a game has no proper result" >&2; status=1; }
if grep -qiE 'illegal|forfeit|on time|time out|exit|crash|disconnect|error|abort' <<<"$endings"; then
  echo "xboard_games: a game ended by a fault" >&2
  status=1
fi
[ "$status" -eq 0 ] || cat games.pgn >&2
exit "$status"
