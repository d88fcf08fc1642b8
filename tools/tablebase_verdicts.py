#!/usr/bin/env python3
"""Checks, as a GUI would see them, the scores the engine shows for roots the
tables cover against the answers of Debian's independent prober, fathom,
kept in tests/data/fathom_probes.txt (written by tools/tablebase_fixture.py):
each position is searched with the repository's 3- and 4-piece tables, and
its last info line must show 0 for a draw (a cursed win or blessed loss
counts as one under the fifty-move rule), a tablebase-band score or a mate
for a win, and the negation for a loss. Prints the disagreements and a count.
Usage: tools/tablebase_verdicts.py [ENGINE [DEPTH]]   (build/kelvarin, 8)
Run from the repository root.
"""
import re
import subprocess
import sys

PROBES = "tests/data/fathom_probes.txt"
TABLES = "tests/data/syzygy"
# The lowest score of the tablebase band, as the engine shows it in centipawns.
TB_BAND = 15000
SCORE = re.compile(r" score (cp|mate) (-?\d+)")


def probes():
    with open(PROBES) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fen, wdl = [field.strip() for field in line.split("|")[:2]]
            yield fen, wdl


def outcome(kind, value):
    if kind == "mate":
        return "Win" if value > 0 else "Loss"
    if value >= TB_BAND:
        return "Win"
    if value <= -TB_BAND:
        return "Loss"
    return "Draw" if value == 0 else f"cp {value}"


def expected(wdl):
    return {"CursedWin": "Draw", "BlessedLoss": "Draw"}.get(wdl, wdl)


def main():
    engine = sys.argv[1] if len(sys.argv) > 1 else "build/kelvarin"
    depth = sys.argv[2] if len(sys.argv) > 2 else "8"
    process = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    process.stdin.write(f"setoption name SyzygyPath value {TABLES}\nisready\n")
    for line in process.stdout:
        if line.startswith("readyok"):
            break
    total = wrong = 0
    for fen, wdl in probes():
        process.stdin.write(f"position fen {fen}\ngo depth {depth}\n")
        last = None
        for line in process.stdout:
            if line.startswith("bestmove"):
                break
            match = SCORE.search(line)
            if match:
                last = (match.group(1), int(match.group(2)))
        total += 1
        shown = outcome(*last) if last else "no score"
        if shown != expected(wdl):
            wrong += 1
            print(f"{fen}: fathom {wdl}, engine shows {shown}")
    process.stdin.write("quit\n")
    process.wait()
    print(f"{total} positions at depth {depth}: {wrong} disagree with fathom")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
