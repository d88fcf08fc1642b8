#!/usr/bin/env bash
# Prints how a UCI engine's search scales with threads: the time to a fixed
# depth and the time to the solution (a mate, a known best move) at several
# thread counts, each against one thread, over the 20 bench positions of
# src/front/bench.cpp and the endings and tactics of tools/smp_suite.epd.
# Not a test: the figures depend on the machine and on what else it runs.
#
# For each thread count one engine process gets Threads and Hash (the same
# Hash for every count, so that the depths compare), then for each position
# "ucinewgame", "position fen", "go depth D". The time to depth is the time
# of the last info line of depth D before bestmove, on the engine's clock;
# the time to the solution is that of the first info line from which the
# first move of the line stays the known best move to the end (bm), or of the
# first line that shows a mate in at most the known number of moves (dm). A
# search still running after the cap gets "stop" and counts as the cap, shown
# with ">"; its speed-up is then at most the one printed.
#
# Per count: the median and the worst speed-up (one thread's time over this
# count's) of the time to depth, the median speed-up of the time to the
# solution over the positions both solved, the mates and best moves found, and
# the mates found more than 20 ms later than one thread found them, or not at all.
# A position the reference count takes less than the shortest time (-m) to
# reach, or to solve, is left out of that median and worst: a clock that
# counts milliseconds cannot time it, and its ratio of about 1 says nothing of
# the threads. Such times are shown with "*".
#
# With -r, each count searches the whole suite that many times, in turns
# (every count once, then again), and each position's time is the median of
# its runs: the threads' search differs from run to run, and one unlucky run
# of one position would otherwise be the worst speed-up.
#
# Usage: tools/smp_bench.sh [-t 'THREADS ...'] [-H MB] [-d DEPTH] [-x SECONDS]
#                           [-m SECONDS] [-s SUITE] [-c CPUS] [-r RUNS] [-v] [ENGINE]
#   -t  thread counts, the first is the reference (default '1 2 4 8 <nproc>')
#   -H  Hash in MB (default 64)
#   -d  depth of the bench positions (default 16); the suite's lines give theirs
#   -x  cap of one search in seconds (default 60)
#   -m  shortest time of the reference count that enters the ratios (default 0.1)
#   -s  suite file (default tools/smp_suite.epd); 'none' for the bench positions only
#   -c  CPU list for taskset, e.g. 0-7: the engine runs on those cores only
#   -r  runs of the suite at each count, the median of them counting (default 1)
#   -v  one line per position and count as well
#   ENGINE  a path, or a command on PATH or in /usr/games (default build/kelvarin)
set -euo pipefail

export PATH=$PATH:/usr/games
tools_dir=$(dirname "$(realpath "$0")")

usage() {
  sed -n '/^# Usage:/,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

thread_counts="1 2 4 8 $(nproc)" hash=64 depth=16 cap=60 shortest=0.1 suite=$tools_dir/smp_suite.epd cpus="" verbose=0 runs=1
while getopts t:H:d:x:m:s:c:r:vh flag; do
  case $flag in
    t) thread_counts=${OPTARG//,/ } ;;
    H) hash=$OPTARG ;;
    d) depth=$OPTARG ;;
    x) cap=$OPTARG ;;
    m) shortest=$OPTARG ;;
    s) suite=$OPTARG ;;
    c) cpus=$OPTARG ;;
    r) runs=$OPTARG ;;
    v) verbose=1 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -le 1 ] || usage
engine=${1:-build/kelvarin}
for n in $thread_counts "$hash" "$depth" "$cap" "$runs"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "smp_bench: '$n' is not a positive number" >&2; exit 2; }
done
[[ $shortest =~ ^[0-9]*\.?[0-9]+$ ]] || { echo "smp_bench: '$shortest' is not a time in seconds" >&2; exit 2; }
if [[ $engine == */* ]]; then
  [ -x "$engine" ] || { echo "smp_bench: $engine is not an executable" >&2; exit 2; }
else
  engine=$(command -v "$engine") || { echo "smp_bench: no engine '${1:-}'" >&2; exit 2; }
fi
[ "$suite" = none ] || [ -r "$suite" ] || { echo "smp_bench: cannot read $suite" >&2; exit 2; }
command -v python3 >/dev/null || { echo "smp_bench: needs python3" >&2; exit 2; }

# shellcheck source=tools/bench_positions.sh
. "$tools_dir/bench_positions.sh"

echo "engine: $engine; Hash $hash MB; bench positions at depth $depth; cap ${cap} s; shortest ${shortest} s${cpus:+; cores $cpus}; $runs run(s) a count"
echo "machine: $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
printf '%s\n' "${bench_fens[@]}" | python3 -c '
import queue, statistics, subprocess, sys, threading, time

engine, hash_mb, bench_depth, cap, suite, cpus, verbose, shortest, runs = sys.argv[1:10]
counts = [int(n) for n in sys.argv[10].split()]
runs = int(runs)
cap, verbose, shortest = float(cap), verbose == "1", float(shortest)

# name, fen, depth, best moves, mate in moves
positions = [("bench.%02d" % (i + 1), line.strip(), int(bench_depth), [], 0)
             for i, line in enumerate(sys.stdin) if line.strip()]
if suite != "none":
    for line in open(suite):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        fields = line.split()
        fen, ops = " ".join(fields[:4]) + " 0 1", {}
        for op in " ".join(fields[4:]).split(";"):
            words = op.split()
            if words:
                ops[words[0]] = " ".join(words[1:]).strip("\"")
        positions.append((ops["id"], fen, int(ops["depth"]), ops.get("bm", "").split(), int(ops.get("dm", 0))))

class Engine:
    def __init__(self, threads):
        command = (["taskset", "-c", cpus] if cpus else []) + [engine]
        self.p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)
        # A thread reads the engine, so that a search can be stopped at the cap.
        self.lines = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()
        self.send("uci")
        options = self.until("uciok")
        if any(l.lower().startswith("option name threads ") for l in options):
            self.send("setoption name Threads value %d" % threads)
        self.send("setoption name Hash value %s" % hash_mb)
        self.send("isready")
        self.until("readyok")

    def send(self, text):
        self.p.stdin.write(text + "\n")
        self.p.stdin.flush()

    def read(self):
        for line in self.p.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def until(self, word):
        lines = []
        while (line := self.lines.get()) is not None:
            if line.startswith(word):
                return lines
            lines.append(line.strip())
        sys.exit("smp_bench: the engine ended before \"%s\"" % word)

    def search(self, fen, depth, best, mate):
        """(time to depth or None, time to solution or None, capped)"""
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send("isready")
        self.until("readyok")
        start = time.monotonic()
        self.send("go depth %d" % depth)
        to_depth = solved = solved_by_move = None
        capped = False
        while True:
            try:
                line = self.lines.get(timeout=max(cap - (time.monotonic() - start), 0.01) if not capped else 30)
            except queue.Empty:
                if capped:
                    sys.exit("smp_bench: no bestmove 30 s after stop")
                self.send("stop")
                capped = True
                continue
            if line is None:
                sys.exit("smp_bench: the engine ended during a search")
            words = line.split()
            if words and words[0] == "bestmove":
                break
            if not words or words[0] != "info" or "pv" not in words or "score" not in words:
                continue
            at = lambda key: words[words.index(key) + 1] if key in words else None
            seconds = int(at("time")) / 1000 if at("time") else time.monotonic() - start
            bounded = "lowerbound" in words or "upperbound" in words
            s = words.index("score")
            if mate and words[s + 1] == "mate" and 0 < int(words[s + 2]) <= mate and solved is None:
                solved = seconds
            if best and not bounded:
                if at("pv") in best:
                    solved_by_move = seconds if solved_by_move is None else solved_by_move
                else:
                    solved_by_move = None
            if not bounded and int(at("depth")) >= depth and at("multipv") in (None, "1"):
                to_depth = seconds
        if capped:
            to_depth = None
        if best and not mate:
            solved = solved_by_move
        return to_depth, solved, capped

    def quit(self):
        self.send("quit")
        self.p.wait()

def median_time(times):
    """The median time of the runs, a time never reached (None) counting as the longest."""
    m = statistics.median_low([t if t is not None else float("inf") for t in times])
    return None if m == float("inf") else m

runs_of = {}
for run in range(runs):
    for n in counts:
        e = Engine(n)
        for name, fen, depth, best, mate in positions:
            t, s, c = e.search(fen, depth, best, mate)
            runs_of.setdefault((n, name), []).append((t, s, c))
            if verbose:
                print("  %-10s threads %2d  depth %2d: %s  solution: %s" % (
                    name, n, depth, "%.2f s" % t if t is not None else ">%g s" % cap,
                    "%.2f s" % s if s is not None else "-"), flush=True)
        e.quit()
results = {key: (median_time([r[0] for r in rs]), median_time([r[1] for r in rs]), any(r[2] for r in rs))
           for key, rs in runs_of.items()}

def shown(t):
    return "%7.2f" % t if t is not None else "%7s" % (">%g" % cap)

base = counts[0]

def timed(t):
    """Whether the reference count took long enough for a ratio."""
    return t is None or t >= shortest
print()
print("time to depth in seconds, and the speed-up against %d thread(s)" % base)
print("%-10s %5s " % ("position", "depth") + " ".join("%7s %6s" % ("t%d" % n, "x") for n in counts))
for name, fen, depth, best, mate in positions:
    t1 = results[base, name][0]
    row = "%-10s %5d " % (name, depth)
    for n in counts:
        t = results[n, name][0]
        ratio = max(t1 if t1 is not None else cap, 0.005) / max(t if t is not None else cap, 0.005)
        bound = "<" if t is None and t1 is not None else ">" if t1 is None and t is not None else " "
        row += "%s %5s%.2f" % (shown(t), bound, ratio)
    print(row + ("" if timed(t1) else "  *"))

print()
print("time to solution in seconds (- : not found within the depth or cap)")
print("%-10s %-8s " % ("position", "answer") + " ".join("%7s" % ("t%d" % n) for n in counts))
for name, fen, depth, best, mate in positions:
    if not best and not mate:
        continue
    answer = "mate %d" % mate if mate else best[0]
    print("%-10s %-8s " % (name, answer) + " ".join(
        "%7s" % ("%.2f" % results[n, name][1] if results[n, name][1] is not None else "-") for n in counts) +
        ("" if results[base, name][1] is None or timed(results[base, name][1]) else "  *"))

print()
print("%7s %14s %13s %16s %12s %12s %14s" % ("threads", "median depth x", "worst depth x", "median solution x",
                                              "mates found", "moves found", "mates slower"))
mates = [p for p in positions if p[4]]
moves = [p for p in positions if p[3] and not p[4]]
for n in counts:
    ratios = []
    for p in positions:
        t1, t = results[base, p[0]][0], results[n, p[0]][0]
        if timed(t1):
            ratios.append(max(t1 if t1 is not None else cap, 0.005) / max(t if t is not None else cap, 0.005))
    solution = [max(results[base, p[0]][1], 0.005) / max(results[n, p[0]][1], 0.005) for p in mates + moves
                if results[base, p[0]][1] is not None and timed(results[base, p[0]][1]) and
                results[n, p[0]][1] is not None]
    found = sum(results[n, p[0]][1] is not None for p in mates)
    slower = [p[0] for p in mates if results[base, p[0]][1] is not None and
              (results[n, p[0]][1] is None or results[n, p[0]][1] > results[base, p[0]][1] + 0.02)]
    print("%7d %14s %13s %16s %12s %12s  %s" % (
        n, "%.2f" % statistics.median(ratios) if ratios else "-", "%.2f" % min(ratios) if ratios else "-",
        "%.2f" % statistics.median(solution) if solution else "-",
        "%d/%d" % (found, len(mates)),
        "%d/%d" % (sum(results[n, p[0]][1] is not None for p in moves), len(moves)),
        " ".join(slower) if slower else "none"))
print("%d of the %d positions took the reference count long enough to enter the time-to-depth ratios" % (
    sum(timed(results[base, p[0]][0]) for p in positions), len(positions)))
' "$engine" "$hash" "$depth" "$cap" "$suite" "$cpus" "$verbose" "$shortest" "$runs" "$thread_counts"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
