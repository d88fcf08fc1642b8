#!/usr/bin/env python3
"""Storms the engine with writes of "go" commands, other lines and their "stop"
or "ponderhit", without waiting for answers, and counts the answers: every
"go" must get exactly one "bestmove", whatever lines stand between it and its
"stop". Prints one line of figures per thread count.

Usage: tools/stop_storm.py [ENGINE] [--writes N] [--threads 1,2,4,8] [--seed S]
"""
import argparse
import random
import subprocess
import threading
import time

OTHERS = ["position startpos", "position startpos moves e2e4 e7e5", "ucinewgame", "bogus word",
          "setoption name MultiPV value 1", "isready", "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1"]


def group(rng):
    """One "go", the lines that stand between it and its end, and that end."""
    kind = rng.randrange(5)
    between = [rng.choice(OTHERS) for _ in range(rng.randrange(3))]
    if kind == 0:
        return ["go infinite"] + between + ["stop"]
    if kind == 1:
        return ["go ponder wtime 1000 btime 1000"] + between + ["ponderhit"]
    if kind == 2:
        return ["go ponder wtime 1000 btime 1000"] + between + ["stop"]
    if kind == 3:
        return ["go depth %d" % rng.randint(1, 4)] + between
    return ["go nodes %d" % rng.randint(100, 5000)] + between + (["stop"] if rng.random() < 0.5 else [])


def storm(engine, threads, writes, rng):
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    counts = {"bestmove": 0, "readyok": 0}
    lock = threading.Lock()

    def read():
        for line in proc.stdout:
            word = line.split(" ", 1)[0].strip()
            if word in counts:
                with lock:
                    counts[word] += 1

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    proc.stdin.write("setoption name Threads value %d\nisready\n" % threads)
    proc.stdin.flush()
    gos, isready = 0, 1
    start = time.time()
    for _ in range(writes):
        lines = []
        for _ in range(rng.randint(1, 3)):
            lines += group(rng)
        gos += sum(line.startswith("go ") for line in lines)
        isready += lines.count("isready")
        proc.stdin.write("\n".join(lines) + "\n")
        proc.stdin.flush()
        if rng.random() < 0.3:
            time.sleep(rng.random() * 0.01)
    deadline = time.time() + 60 + writes * 0.05
    while time.time() < deadline:
        with lock:
            if counts["bestmove"] >= gos and counts["readyok"] >= isready:
                break
        time.sleep(0.05)
    elapsed = time.time() - start
    time.sleep(0.5)  # an extra answer would come now
    with lock:
        answers = counts["bestmove"]
    proc.stdin.write("quit\n")
    proc.stdin.flush()
    proc.wait(timeout=30)
    return gos, answers, elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("engine", nargs="?", default="build/kelvarin")
    parser.add_argument("--writes", type=int, default=500)
    parser.add_argument("--threads", default="1,2,4,8")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    failed = False
    for threads in [int(t) for t in args.threads.split(",")]:
        gos, answers, elapsed = storm(args.engine, threads, args.writes, rng)
        failed |= gos != answers
        print("threads %d: %d writes, %d go, %d bestmove, %d missing, %d extra, %.1f s" %
              (threads, args.writes, gos, answers, max(gos - answers, 0), max(answers - gos, 0), elapsed))
    return 1 if failed else 0


if __name__ == "__main__":
    raise SystemExit(main())
