#!/usr/bin/env python3
"""What a GUI records of a UCI engine's scores in clock games.

Plays short games of the engine against itself from the first openings of
tools/openings.epd on a clock, as a GUI would, and prints, over all its
moves: how many score lines carried "lowerbound" or "upperbound", how often
the last score line before "bestmove" was such a bound (the score XBoard
writes into the game, and ChessX and PyChess show without the bound word),
and how often "bestmove" came without a ponder move.

Usage: tools/score_lines.py ENGINE [--games N] [--plies N] [--time MS]
       [--inc MS] [--threads N] [--syzygy DIR] [--fen FEN]
Any UCI engine will do, e.g. /usr/games/stockfish as a reference.
"""
import argparse
import os
import subprocess
import time


def read_until(proc, prefix):
    lines = []
    while True:
        line = proc.stdout.readline()
        if not line:
            raise RuntimeError("the engine ended")
        line = line.strip()
        lines.append(line)
        if line.startswith(prefix):
            return lines


def openings(count, fen):
    if fen:
        return [fen] * count
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "openings.epd")
    with open(path) as f:
        fens = [" ".join(line.split(" id ")[0].split()[:4]) + " 0 1" for line in f if line.strip()]
    return fens[:count]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("engine")
    p.add_argument("--games", type=int, default=8)
    p.add_argument("--plies", type=int, default=50)
    p.add_argument("--time", type=int, default=10000)
    p.add_argument("--inc", type=int, default=100)
    p.add_argument("--threads", type=int, default=1)
    p.add_argument("--syzygy")
    p.add_argument("--fen")
    a = p.parse_args()

    proc = subprocess.Popen([a.engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(text):
        proc.stdin.write(text + "\n")
        proc.stdin.flush()

    send("uci")
    read_until(proc, "uciok")
    send(f"setoption name Threads value {a.threads}")
    if a.syzygy:
        send(f"setoption name SyzygyPath value {a.syzygy}")
    send("isready")
    read_until(proc, "readyok")

    moves_played = bound_lines = score_lines = bound_last = no_ponder = 0
    for fen in openings(a.games, a.fen):
        send("ucinewgame")
        clock = [a.time, a.time]
        moves = []
        turn = 0 if fen.split()[1] == "w" else 1
        for _ in range(a.plies):
            send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
            side = (turn + len(moves)) % 2
            start = time.monotonic()
            send(f"go wtime {clock[0]} btime {clock[1]} winc {a.inc} binc {a.inc}")
            lines = read_until(proc, "bestmove")
            clock[side] += a.inc - int((time.monotonic() - start) * 1000)
            words = lines[-1].split()
            if len(words) < 2 or words[1] in ("0000", "(none)") or clock[side] <= 0:
                break
            scores = [line for line in lines if " score " in line]
            bounds = [line for line in scores if "lowerbound" in line or "upperbound" in line]
            moves_played += 1
            score_lines += len(scores)
            bound_lines += len(bounds)
            bound_last += bool(scores) and scores[-1] in bounds
            no_ponder += "ponder" not in words
            moves.append(words[1])
    send("quit")
    proc.wait()
    print(f"{a.engine}: {moves_played} moves, {score_lines} score lines, {bound_lines} bound lines, "
          f"last score a bound on {bound_last} ({100.0 * bound_last / max(moves_played, 1):.1f} %), "
          f"no ponder move on {no_ponder}")


if __name__ == "__main__":
    main()
