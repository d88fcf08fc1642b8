#!/usr/bin/env python3
"""Plays fast self-play games of the engine and writes, for every move it
played, the score it reported with the game's result: the data from which
tools/wdl_fit.py fits the win/draw/loss model.

Usage: tools/wdl_games.py [--games N] [--nodes N] [--workers N] [--seed N]
                          [--engine PATH] [--openings FILE] [--out DIR]
Run from the repository root after tools/build.sh; try --games 20 first.

Conditions: each game is played by two engine processes, one per side, each
searching a fixed number of nodes per move (default 100000) with Hash 16,
Threads 1 and every other option at its default (so Contempt 25). Games run
side by side, one per worker process (default 12, fewer on a smaller
machine), each worker keeping its two engines from game to game and sending
ucinewgame before each one. The default 3600 games take about half an hour
on 12 workers (35 minutes on a busy 15-core machine).

Openings: game i starts from line i of tools/openings.epd (again from the top
after the last line), then 4 to 8 random plies so that no two games are
alike: each one chosen among the moves of a 4-line MultiPV search to depth 4
that score within 50 centipawns of the best, so that the game does not start
lost. Those plies are not recorded.

A game ends with checkmate or stalemate (the engine answers a root without a
legal move with "info depth 0 score mate 0" or "score cp 0" and "bestmove
0000"), with a draw by threefold repetition, the fifty-move rule or
insufficient material (king and at most one minor piece against a bare king,
or bishops all on squares of one colour and nothing else), both read from the
FEN that the engine's "eval" command prints. It is adjudicated a draw at ply
400, and a win when both sides agree on a score beyond 1500 centipawns (or a
mate) for the same side over the last 8 plies.

Output in DIR (default build/wdl, outside the repository's files):
  positions.csv  one line per recorded move: game, ply (half-moves since the
                 opening line's position), side to move (w or b), material
                 M = pawns + 3 * (knights + bishops) + 5 * rooks + 9 * queens
                 of both sides, kind (cp or mate) and score from the side to
                 move's view (its last "info ... score" before "bestmove"),
                 and the game's result (1-0, 0-1 or 1/2-1/2)
  games.csv      one line per game: game, opening line (from 1), random
                 plies, plies in all, result and how the game ended
"""

import argparse
import csv
import multiprocessing
import os
import random
import subprocess
import sys
import time

ENGINE = "build/kelvarin"
OPENINGS = "tools/openings.epd"
OUTPUT_DIR = "build/wdl"
DEFAULT_GAMES = 3600
DEFAULT_NODES = 100000
# The machine is shared: a few of its cores stay free for others.
MAX_WORKERS = 12
HASH_MB = 16
SEED = 20240611

# Random plies after the opening line's position.
MIN_RANDOM_PLIES = 4
MAX_RANDOM_PLIES = 8
RANDOM_MULTIPV = 4
RANDOM_DEPTH = 4
# A random ply may give away this much of the best move's score, no more.
RANDOM_MARGIN_CP = 50

PLY_LIMIT = 400
ADJUDICATION_CP = 1500
ADJUDICATION_PLIES = 8
# Stands for a mate score where scores are compared.
MATE_CP = 100000

FIFTY_MOVE_PLIES = 100
REPETITIONS = 3
PIECE_VALUES = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}

WHITE_WINS, BLACK_WINS, DRAW = "1-0", "0-1", "1/2-1/2"
POSITION_FIELDS = ["game", "ply", "side", "material", "kind", "score", "result"]
GAME_FIELDS = ["game", "opening", "random_plies", "plies", "result", "reason"]


class Engine:
    """One engine process spoken to over UCI through pipes."""

    def __init__(self, path, options):
        self.process = subprocess.Popen(
            [path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1
        )
        self.send("uci")
        self.read_until("uciok")
        for name, value in options.items():
            self.set_option(name, value)
        self.ready()

    def send(self, line):
        self.process.stdin.write(line + "\n")

    def read_line(self):
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("the engine closed its output")
        return line.rstrip("\n")

    def read_until(self, first_word):
        """The lines read up to and including the one that starts with first_word."""
        lines = []
        while True:
            line = self.read_line()
            lines.append(line)
            if line.split()[:1] == [first_word]:
                return lines

    def ready(self):
        self.send("isready")
        return self.read_until("readyok")

    def set_option(self, name, value):
        self.send(f"setoption name {name} value {value}")

    def new_game(self):
        self.send("ucinewgame")
        self.ready()

    def set_position(self, fen, moves):
        command = f"position fen {fen}"
        if moves:
            command += " moves " + " ".join(moves)
        self.send(command)

    def fen(self):
        """The FEN of the current position, as the eval command prints it."""
        self.send("eval")
        for line in self.ready():
            if is_fen(line):
                return line
        raise RuntimeError("the eval command printed no FEN")

    def go(self, limits):
        """The search's info lines and its best move."""
        self.send(f"go {limits}")
        lines = self.read_until("bestmove")
        return lines[:-1], lines[-1].split()[1]


def is_fen(line):
    fields = line.split()
    return len(fields) == 6 and fields[0].count("/") == 7 and fields[1] in ("w", "b")


def parse_info(line):
    """The fields of an info line that matter here: multipv, score, first pv move."""
    words = line.split()
    info = {}
    for i, word in enumerate(words):
        if word == "multipv":
            info["multipv"] = int(words[i + 1])
        elif word == "score":
            info["kind"], info["score"] = words[i + 1], int(words[i + 2])
        elif word == "pv" and i + 1 < len(words):
            info["move"] = words[i + 1]
    return info


def last_score(info_lines):
    """The (kind, score) of the last info line with a score."""
    for line in reversed(info_lines):
        info = parse_info(line)
        if "kind" in info:
            return info["kind"], info["score"]
    raise RuntimeError("the search reported no score")


def comparable(kind, score):
    """A score in centipawns, mates beyond every other score."""
    if kind == "mate":
        return MATE_CP if score > 0 else -MATE_CP
    return score


def board_squares(placement):
    """(file, rank, piece) for every piece of a FEN placement."""
    for rank_index, row in enumerate(placement.split("/")):
        file = 0
        for char in row:
            if char.isdigit():
                file += int(char)
            else:
                yield file, 7 - rank_index, char
                file += 1


def material(placement):
    return sum(PIECE_VALUES[piece.lower()] for _, _, piece in board_squares(placement))


def insufficient_material(placement):
    """Whether neither side can ever mate: at most one minor piece in all, or
    bishops only, all on squares of one colour."""
    others = [(f, r, p) for f, r, p in board_squares(placement) if p not in "Kk"]
    if any(p in "PpRrQq" for _, _, p in others):
        return False
    if len(others) <= 1:
        return True
    if all(p in "Bb" for _, _, p in others):
        return len({(f + r) % 2 for f, r, _ in others}) == 1
    return False


def opening_fens(path):
    """The positions of an EPD file as FENs with move counters."""
    fens = []
    with open(path) as file:
        for line in file:
            fields = line.split()
            if len(fields) >= 4:
                fens.append(" ".join(fields[:4]) + " 0 1")
    return fens


def random_plies(engine, fen, rng):
    """A few random moves from fen that keep the game close to balanced."""
    engine.set_option("MultiPV", RANDOM_MULTIPV)
    moves = []
    for _ in range(rng.randint(MIN_RANDOM_PLIES, MAX_RANDOM_PLIES)):
        engine.set_position(fen, moves)
        info_lines, best = engine.go(f"depth {RANDOM_DEPTH}")
        if best == "0000":
            break
        # The last line of each MultiPV rank is its deepest.
        lines = {}
        for line in info_lines:
            info = parse_info(line)
            if "move" in info:
                lines[info.get("multipv", 1)] = info
        scores = {i: comparable(info["kind"], info["score"]) for i, info in lines.items()}
        best_score = max(scores.values())
        candidates = [lines[i]["move"] for i in sorted(lines) if scores[i] >= best_score - RANDOM_MARGIN_CP]
        moves.append(rng.choice(candidates))
    engine.set_option("MultiPV", 1)
    engine.ready()
    return moves


def white_view(side, kind, score):
    value = comparable(kind, score)
    return value if side == "w" else -value


def adjudicated_winner(white_scores):
    """The winner when both sides agreed on a decisive score for long enough."""
    recent = white_scores[-ADJUDICATION_PLIES:]
    if len(recent) < ADJUDICATION_PLIES:
        return None
    if all(s > ADJUDICATION_CP for s in recent):
        return WHITE_WINS
    if all(s < -ADJUDICATION_CP for s in recent):
        return BLACK_WINS
    return None


def no_move_result(side, kind, score):
    """The result at a root without a legal move: checkmate or stalemate."""
    if kind == "mate" and score == 0:
        return (BLACK_WINS if side == "w" else WHITE_WINS), "checkmate"
    return DRAW, "stalemate"


def draw_by_rule(fields, seen):
    """How the position described by a FEN's fields is a draw, if it is."""
    placement, side, castling, en_passant, halfmove_clock = fields[:5]
    if seen[(placement, side, castling, en_passant)] >= REPETITIONS:
        return "repetition"
    if int(halfmove_clock) >= FIFTY_MOVE_PLIES:
        return "fifty moves"
    if insufficient_material(placement):
        return "insufficient material"
    return None


def play_game(engines, fen, moves, nodes):
    """Plays the game on from fen and moves, engines[0] moving at even plies
    so that each engine plays one side throughout (its hash holds its own
    searches); returns the game's records (without the result), its result
    and how it ended."""
    records, white_scores = [], []
    seen = {}
    while True:
        ply = len(moves)
        if ply >= PLY_LIMIT:
            return records, DRAW, "ply limit"
        engine = engines[ply % 2]
        engine.set_position(fen, moves)
        fields = engine.fen().split()
        placement, side = fields[0], fields[1]
        key = tuple(fields[:4])
        seen[key] = seen.get(key, 0) + 1
        info_lines, best = engine.go(f"nodes {nodes}")
        kind, score = last_score(info_lines)
        # A checkmate on the move that completes the fifty moves still counts.
        if best == "0000":
            return (records, *no_move_result(side, kind, score))
        reason = draw_by_rule(fields, seen)
        if reason:
            return records, DRAW, reason
        records.append([ply, side, material(placement), kind, score])
        white_scores.append(white_view(side, kind, score))
        moves.append(best)
        winner = adjudicated_winner(white_scores)
        if winner:
            return records, winner, "adjudicated"


# Each worker process keeps its engines from game to game.
worker_engines = []
worker_settings = {}


def start_worker(engine_path, nodes, seed, openings):
    options = {"Hash": HASH_MB, "Threads": 1}
    worker_engines.extend(Engine(engine_path, options) for _ in range(2))
    worker_settings.update(nodes=nodes, seed=seed, openings=openings)


def run_game(index):
    """Plays game number index; returns its line of games.csv and its records."""
    openings = worker_settings["openings"]
    rng = random.Random(worker_settings["seed"] * 1000003 + index)
    opening = index % len(openings)
    fen = openings[opening]
    moves = random_plies(worker_engines[0], fen, rng)
    for engine in worker_engines:
        engine.new_game()
    random_count = len(moves)
    records, result, reason = play_game(worker_engines, fen, moves, worker_settings["nodes"])
    game = [index, opening + 1, random_count, len(moves), result, reason]
    return game, [[index, *record, result] for record in records]


def parse_arguments():
    parser = argparse.ArgumentParser(description="Self-play games for the win/draw/loss fit.")
    parser.add_argument("--games", type=int, default=DEFAULT_GAMES)
    parser.add_argument("--nodes", type=int, default=DEFAULT_NODES)
    parser.add_argument("--workers", type=int, default=min(MAX_WORKERS, os.cpu_count() or 1))
    parser.add_argument("--seed", type=int, default=SEED)
    parser.add_argument("--engine", default=ENGINE)
    parser.add_argument("--openings", default=OPENINGS)
    parser.add_argument("--out", default=OUTPUT_DIR)
    return parser.parse_args()


def print_summary(games, positions, seconds):
    results = {}
    reasons = {}
    for game in games:
        results[game[4]] = results.get(game[4], 0) + 1
        reasons[game[5]] = reasons.get(game[5], 0) + 1
    print(f"{len(games)} games, {positions} positions in {seconds:.0f} s")
    print("results: " + ", ".join(f"{r} {n}" for r, n in sorted(results.items())))
    print("endings: " + ", ".join(f"{r} {n}" for r, n in sorted(reasons.items(), key=lambda x: -x[1])))


def main():
    args = parse_arguments()
    openings = opening_fens(args.openings)
    os.makedirs(args.out, exist_ok=True)
    start = time.time()
    games, positions = [], 0
    with open(os.path.join(args.out, "positions.csv"), "w", newline="") as position_file, open(
        os.path.join(args.out, "games.csv"), "w", newline=""
    ) as game_file:
        position_writer, game_writer = csv.writer(position_file), csv.writer(game_file)
        position_writer.writerow(POSITION_FIELDS)
        game_writer.writerow(GAME_FIELDS)
        initargs = (args.engine, args.nodes, args.seed, openings)
        with multiprocessing.Pool(args.workers, start_worker, initargs) as pool:
            for game, records in pool.imap_unordered(run_game, range(args.games)):
                games.append(game)
                positions += len(records)
                game_writer.writerow(game)
                position_writer.writerows(records)
                if len(games) % 100 == 0:
                    print(f"{len(games)} games, {time.time() - start:.0f} s", file=sys.stderr)
    print_summary(games, positions, time.time() - start)


if __name__ == "__main__":
    main()
