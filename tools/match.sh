#!/usr/bin/env bash
# Plays engine A against engine B in XBoard's match mode, headless under Xvfb,
# several XBoard instances side by side, and prints the result from A's side:
# wins, draws, losses, score, Elo difference with its 95% interval, and the
# games that ended abnormally (illegal move, time forfeit, crash, disconnect,
# an unfinished or unrecorded game). Exits 1 when any game ended abnormally.
#
# Usage: tools/match.sh [options] ENGINE_A ENGINE_B
#        tools/match.sh --summary WORKDIR
#   ENGINE_A, ENGINE_B  a UCI engine: a path, or a command on PATH or in
#                       /usr/games (e.g. build/kelvarin, ethereal-chess), with
#                       arguments if it needs them, all without spaces inside words
#   -g GAMES        games in all (default 200); game pairs share an opening
#                   with colours reversed
#   -c CONCURRENCY  XBoard instances side by side (default: half of nproc,
#                   divided by the larger Threads value, at least 1)
#   -t SECONDS      base time per side, whole seconds (default 10)
#   -i SECONDS      increment per move (default 0.1)
#   -a 'Name=Value;Name=Value'  UCI options for A (e.g. 'Threads=4;Hash=64')
#   -b 'Name=Value;...'         UCI options for B
#   -o FILE         openings, one EPD or FEN position a line (default
#                   tools/openings.epd); used in order, again from the top
#                   when there are more game pairs than positions
#   -w WORKDIR      where the games go (default: a new directory under /tmp);
#                   one subdirectory per instance with its openings,
#                   games.pgn and xboard.log
#   --summary WORKDIR  prints the summary of the games already in WORKDIR
#
# An engine that has a Threads option plays with Threads=1 unless told
# otherwise, whatever its own default (glaurung's is 7). Each option name is
# checked against the engine's "uci" reply first, since PolyGlot silently
# drops options the engine does not announce.
#
# UCI options reach the engine through PolyGlot's "-uci Name=Value" at its
# start-up, one PolyGlot per side. XBoard's own routes cannot carry them:
# PolyGlot keeps Hash and Threads for its "memory" and "cores" commands, which
# XBoard sends with one value for both engines (-defaultHashSize, -smpCores).
# Those are set to 0 here, which PolyGlot ignores, so they do not overwrite
# the values given per side.
set -euo pipefail

export PATH=$PATH:/usr/games
tools_dir=$(dirname "$(realpath "$0")")

usage() {
  sed -n '/^# Usage:/,/^# An engine/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

die() {
  echo "match: $*" >&2
  exit 2
}

# The summary of the games in the instance directories of $1.
summarize() {
  local work=$1
  local pgns=() planned=0 dir
  for dir in "$work"/*/; do
    dir=${dir%/}
    [ -f "$dir/planned" ] || continue
    planned=$((planned + $(cat "$dir/planned")))
    [ -f "$dir/games.pgn" ] && pgns+=("$dir/games.pgn")
  done
  [ "$planned" -gt 0 ] || { echo "match: no match in $work" >&2; return 2; }
  [ -f "$work/settings" ] && cat "$work/settings"

  # An engine's end of life seen by PolyGlot or XBoard; in the game record it
  # shows only as the time forfeit that follows.
  local engine_failures
  engine_failures=$(cat "$work"/*/xboard.log 2>/dev/null |
    grep -cE 'pipex_exit|exited unexpectedly|Error (writing to|reading from)|Failed to start' || true)

  awk -v planned="$planned" -v engine_failures="$engine_failures" '
    function flush() {
      if (!in_game) return
      in_game = 0
      games++
      ending = ""
      if (match(text, /\{[^{}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/)) {
        ending = substr(text, RSTART + 1, RLENGTH)
        sub(/\}.*/, "", ending)
      }
      where = file " round " round
      if (white ~ / \(A\)$/) a_white = 1
      else if (black ~ / \(A\)$/) a_white = 0
      else { fault("A is neither player"); return }

      if (result == "1/2-1/2") draws++
      else if (result == "1-0") { if (a_white) wins++; else losses++ }
      else if (result == "0-1") { if (a_white) losses++; else wins++ }
      else { unfinished++; fault("unfinished (" result ")"); return }

      e = tolower(ending)
      if (e ~ /illegal/ && e !~ /false illegal-move claim/) { illegal++; report("illegal move") }
      else if (e ~ /on time|flag fell/) { forfeits++; report("time forfeit") }
      else if (e ~ /error|exit|crash|disconnect|connection|abort|terminat|stuck|false .*claim/) fault("")
    }
    function report(kind) { abnormal[++n_abnormal] = kind ": " where ": {" ending "}" }
    function fault(kind) { faults++; report(kind == "" ? "fault" : kind) }
    /^\[Event / { flush(); in_game = 1; file = FILENAME; text = ""; round = white = black = result = "" }
    /^\[Round "/ { round = $0; gsub(/^\[Round "|"\]$/, "", round); next }
    /^\[White "/ { white = $0; gsub(/^\[White "|"\]$/, "", white); next }
    /^\[Black "/ { black = $0; gsub(/^\[Black "|"\]$/, "", black); next }
    /^\[Result "/ { result = $0; gsub(/^\[Result "|"\]$/, "", result); next }
    /^\[/ { next }
    { text = text " " $0 }
    END {
      flush()
      scored = wins + draws + losses
      missing = planned - games
      printf "games: %d of %d played", scored, planned
      if (unfinished > 0) printf ", %d unfinished", unfinished
      if (missing > 0) printf ", %d not recorded (no move made, or XBoard stopped)", missing
      printf "\n"
      printf "A: %d wins, %d draws, %d losses\n", wins, draws, losses
      if (scored > 0) {
        s = (wins + draws / 2) / scored
        variance = (wins + draws / 4) / scored - s * s
        se = sqrt(variance / scored)
        printf "score: %.1f%% (+/- %.1f%% at 95%%)\n", 100 * s, 100 * 1.96 * se
        if (s == 0 || s == 1)
          printf "Elo difference: %s (every game %s: no interval from the normal approximation)\n", elo(s), s ? "won" : "lost"
        else
          printf "Elo difference: %s, 95%% interval [%s, %s]\n", elo(s), elo(s - 1.96 * se), elo(s + 1.96 * se)
      }
      if (missing < 0) missing = 0
      printf "abnormal endings: %d illegal moves, %d time forfeits, %d crashes/disconnects/other faults", illegal, forfeits, faults
      printf ", %d engine failures in XBoard logs, %d games not recorded\n", engine_failures, missing
      for (i = 1; i <= n_abnormal; i++) print "  " abnormal[i]
      exit (illegal + forfeits + faults + engine_failures + missing > 0 || scored == 0) ? 1 : 0
    }
    function elo(p) {
      if (p <= 0) return "-inf"
      if (p >= 1) return "+inf"
      return sprintf("%+.1f", -400 * log(1 / p - 1) / log(10))
    }
  ' "${pgns[@]:-/dev/null}"
}

if [ "${1:-}" = --summary ]; then
  [ $# -eq 2 ] || usage
  summarize "$2"
  exit
fi

games=200 concurrency="" base=10 inc=0.1 options_a="" options_b=""
openings=$tools_dir/openings.epd work=""
while getopts g:c:t:i:a:b:o:w:h flag; do
  case $flag in
    g) games=$OPTARG ;;
    c) concurrency=$OPTARG ;;
    t) base=$OPTARG ;;
    i) inc=$OPTARG ;;
    a) options_a=$OPTARG ;;
    b) options_b=$OPTARG ;;
    o) openings=$OPTARG ;;
    w) work=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || usage

[[ $games =~ ^[1-9][0-9]*$ ]] || die "-g wants a positive number of games, not '$games'"
[ -z "$concurrency" ] || [[ $concurrency =~ ^[1-9][0-9]*$ ]] || die "-c wants a positive number, not '$concurrency'"
# XBoard reads -tc as minutes:seconds and drops a fraction of a second.
[[ $base =~ ^[1-9][0-9]*$ ]] || die "-t wants whole seconds (XBoard's clock has no fractions of them), not '$base'"
[[ $inc =~ ^[0-9]+(\.[0-9]+)?$ ]] || die "-i wants seconds, not '$inc'"
[ -f "$openings" ] || die "no openings file $openings"
openings=$(realpath "$openings")
mapfile -t positions < <(grep -vE '^[[:space:]]*$' "$openings")
[ ${#positions[@]} -gt 0 ] || die "no positions in $openings"

for tool in xboard polyglot xvfb-run; do
  command -v "$tool" >/dev/null || { echo "match: $tool is not installed" >&2; exit 77; }
done

# An engine command line with its program made an absolute path, since
# PolyGlot starts it from an instance directory.
resolve_engine() {
  local words program
  read -ra words <<<"$1"
  [ ${#words[@]} -gt 0 ] || die "empty engine command"
  program=${words[0]}
  if [[ $program == */* ]]; then
    program=$(realpath "$program")
  else
    program=$(command -v "$program") || die "no engine '${words[0]}' on PATH or in /usr/games"
  fi
  [ -x "$program" ] || die "engine '$program' is not an executable"
  words[0]=$program
  [[ "${words[*]}" != *'"'* ]] || die "engine command must not contain double quotes"
  echo "${words[*]}"
}

# The engine's reply to "uci", for its name and its options.
uci_reply() {
  local reply
  # shellcheck disable=SC2086  # the engine command is split into its words on purpose
  reply=$(printf 'uci\nquit\n' | timeout 20 $1 2>/dev/null) || true
  grep -q '^uciok' <<<"$reply" || die "'$1' does not answer uci with uciok"
  echo "$reply"
}

# The options of one side as "Name=Value" lines, checked against the engine's
# options, with Threads=1 added when the engine has Threads and it is not set.
side_options() {
  local spec=$1 reply=$2 engine=$3 item name value known found
  local items=() has_threads=0
  mapfile -t known < <(sed -n 's/^option name \(.*\) type .*/\1/p' <<<"$reply")
  IFS=';' read -ra items <<<"$spec"
  for item in "${items[@]}"; do
    [[ $item =~ ^[[:space:]]*$ ]] && continue
    [[ $item == *=* ]] || die "option '$item' is not Name=Value"
    name=${item%%=*} value=${item#*=}
    name=$(sed 's/^[[:space:]]*//; s/[[:space:]]*$//' <<<"$name")
    [[ "$name$value" != *'"'* ]] || die "option '$item' must not contain double quotes"
    found=""
    for k in "${known[@]}"; do
      [ "${k,,}" = "${name,,}" ] && found=$k
    done
    [ -n "$found" ] || die "$engine has no option '$name' (it has: $(printf '%s, ' "${known[@]}" | sed 's/, $//'))"
    [ "${found,,}" = threads ] && has_threads=1
    echo "$found=$value"
  done
  for k in "${known[@]}"; do
    [ "${k,,}" = threads ] && [ "$has_threads" = 0 ] && echo "$k=1"
  done
  true
}

# The larger Threads value of a side's options (1 when not set).
side_threads() {
  local line threads=1
  while read -r line; do
    [[ ${line,,} =~ ^threads=([0-9]+)$ ]] && threads=${BASH_REMATCH[1]}
  done <<<"$1"
  echo "$threads"
}

# XBoard's -fcp/-scp value: PolyGlot, started in the instance directory, with
# the engine and its options.
polyglot_command() {
  local engine=$1 dir=$2 options=$3 line command
  command="polyglot -noini -ec \"$engine\" -ed \"$dir\""
  while read -r line; do
    [ -n "$line" ] && command+=" -uci \"$line\""
  done <<<"$options"
  echo "$command"
}

engine_a=$(resolve_engine "$1")
engine_b=$(resolve_engine "$2")
reply_a=$(uci_reply "$engine_a")
reply_b=$(uci_reply "$engine_b")
name_a=$(sed -n 's/^id name //p' <<<"$reply_a" | head -1 | tr -d '"')
name_b=$(sed -n 's/^id name //p' <<<"$reply_b" | head -1 | tr -d '"')
uci_a=$(side_options "$options_a" "$reply_a" "$engine_a")
uci_b=$(side_options "$options_b" "$reply_b" "$engine_b")

threads_a=$(side_threads "$uci_a")
threads_b=$(side_threads "$uci_b")
threads=$((threads_a > threads_b ? threads_a : threads_b))
cores=$(nproc)
# Only one engine of a game thinks at a time (no pondering); half of nproc
# leaves room for the rest of the machine and for SMT siblings, which would
# make the clocks of two games next to each other unfair.
[ -n "$concurrency" ] || concurrency=$((cores / 2 / threads > 0 ? cores / 2 / threads : 1))
pairs=$(((games + 1) / 2))
[ "$concurrency" -le "$pairs" ] || concurrency=$pairs
[ $((concurrency * threads)) -le "$cores" ] ||
  echo "match: warning: $concurrency instances of up to $threads threads each on $cores cores" >&2

if [ -z "$work" ]; then
  work=$(mktemp -d /tmp/match.XXXXXX)
else
  mkdir -p "$work"
  work=$(realpath "$work")
  compgen -G "$work/*/planned" >/dev/null && die "$work already holds a match (see --summary $work)"
fi

seconds=$((base % 60))
tc=$(printf "%d:%02d" $((base / 60)) "$seconds")
options_line() { [ -n "$1" ] && paste -sd' ' <<<"$1" || echo none; }
{
  echo "A: $name_a ($engine_a), options: $(options_line "$uci_a")"
  echo "B: $name_b ($engine_b), options: $(options_line "$uci_b")"
  echo "time control: $base s + $inc s a move; openings: $openings (${#positions[@]}); $games games in $concurrency XBoard instances"
} >"$work/settings"
cat "$work/settings"
echo "games: $work"

# Game pair p plays position p (modulo their number); pairs are dealt to the
# instances in turn, so each instance has its own openings.
for ((i = 1; i <= concurrency; ++i)); do
  mkdir -p "$work/$i"
  : >"$work/$i/openings.epd"
  echo 0 >"$work/$i/planned"
done
for ((p = 0; p < pairs; ++p)); do
  i=$((p % concurrency + 1))
  echo "${positions[p % ${#positions[@]}]}" >>"$work/$i/openings.epd"
  in_pair=$((games - 2 * p >= 2 ? 2 : 1))
  echo $(($(cat "$work/$i/planned") + in_pair)) >"$work/$i/planned"
done

# An instance that outlives every one of its games reaching its longest
# plausible length (150 moves a side) has an engine or XBoard stuck: it is
# stopped and its unplayed games show as not recorded.
pids=()
# timeout runs XBoard in a process group of its own, out of reach of a Ctrl-C.
trap 'kill "${pids[@]}" 2>/dev/null; exit 130' INT TERM
for ((i = 1; i <= concurrency; ++i)); do
  dir=$work/$i
  planned=$(cat "$dir/planned")
  limit=$(awk -v n="$planned" -v b="$base" -v i="$inc" 'BEGIN { printf "%d", n * (2 * (b + 150 * i) + 60) }')
  (
    cd "$dir"
    exec timeout -k 30 "$limit" xvfb-run -a xboard -noGUI \
      -fcp "$(polyglot_command "$engine_a" "$dir" "$uci_a")" -fn "$name_a (A)" \
      -scp "$(polyglot_command "$engine_b" "$dir" "$uci_b")" -sn "$name_b (B)" \
      -mg "$planned" -lpf openings.epd -lpi -2 -tc "$tc" -inc "$inc" \
      -xponder -autoflag -smpCores 0 -defaultHashSize 0 -defaultCacheSizeEGTB 0 -egtFormats "" \
      -saveSettingsOnExit false -sgf games.pgn -xexit -popupExitMessage false >xboard.log 2>&1
  ) &
  pids+=($!)
  # xvfb-run -a takes the first free display number; started together, two
  # instances could take the same one.
  sleep 1
done

played() { cat "$work"/*/games.pgn 2>/dev/null | grep -c '^\[Result ' || true; }
reported=-1
while :; do
  running=0
  for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && running=1; done
  [ "$running" = 1 ] || break
  now=$(played)
  [ "$now" = "$reported" ] || { echo "match: $now of $games games played"; reported=$now; }
  # Waited on in the background, so that a signal is handled at once.
  sleep 10 &
  wait $! || true
done
wait || true
echo
summarize "$work"
