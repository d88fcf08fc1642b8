#!/usr/bin/env python3
"""Writes the probe fixture of the tablebase tests: random legal positions of
the 3- and 4-piece tables, each with the answer of Debian's independent
prober, /usr/games/fathom (package fathom): its WDL and DTZ tags and its
winning, drawing and losing moves, in its own notation.

Usage: tools/tablebase_fixture.py [COUNT] > tests/data/fathom_probes.txt
Run from the repository root; the tables come from tests/data/syzygy.
"""

import random
import re
import subprocess
import sys

TABLES = "tests/data/syzygy"
FATHOM = "/usr/games/fathom"
SEED = 20240607
# Every eighth position is of pawn against pawn, one just pushed two squares
# beside the other, which may take it en passant.
EP_SHARE = 8
EP_MATERIAL = "KPvKP"

KNIGHT_STEPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
DIAGONALS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
LINES = [(1, 0), (-1, 0), (0, 1), (0, -1)]


def materials():
    """The 35 tables' names, such as KRPvKB."""
    names = []
    for line in open(f"{TABLES}/SHA256SUMS"):
        name = line.split()[1]
        if name.endswith(".rtbw"):
            names.append(name[: -len(".rtbw")])
    return sorted(names)


def attacked(board, square, by_white):
    """Whether a piece of the side attacks the square; board maps (file, rank) to letters."""
    file, rank = square
    own = str.isupper if by_white else str.islower

    def piece_at(f, r, letters):
        p = board.get((f, r))
        return p is not None and own(p) and p.upper() in letters

    for df, dr in KNIGHT_STEPS:
        if piece_at(file + df, rank + dr, "N"):
            return True
    for df, dr in KING_STEPS:
        if piece_at(file + df, rank + dr, "K"):
            return True
    pawn_rank = rank - 1 if by_white else rank + 1
    if piece_at(file - 1, pawn_rank, "P") or piece_at(file + 1, pawn_rank, "P"):
        return True
    for steps, letters in ((DIAGONALS, "BQ"), (LINES, "RQ")):
        for df, dr in steps:
            f, r = file + df, rank + dr
            while 0 <= f < 8 and 0 <= r < 8:
                if (f, r) in board:
                    if piece_at(f, r, letters):
                        return True
                    break
                f, r = f + df, r + dr
    return False


def fen(board, white_to_move, ep, clock):
    rows = []
    for rank in range(7, -1, -1):
        row, empty = "", 0
        for file in range(8):
            p = board.get((file, rank))
            if p is None:
                empty += 1
                continue
            row += (str(empty) if empty else "") + p
            empty = 0
        rows.append(row + (str(empty) if empty else ""))
    ep_text = "-" if ep is None else "abcdefgh"[ep[0]] + str(ep[1] + 1)
    return f"{'/'.join(rows)} {'w' if white_to_move else 'b'} - {ep_text} {clock} 1"


def ep_square(board, white_to_move, rng):
    """A square just passed by an enemy pawn that a pawn of the side to move can take on, or None."""
    rank = 4 if white_to_move else 3  # where the enemy pawn stands after its push
    step = 1 if white_to_move else -1
    pushed = "p" if white_to_move else "P"
    taker = "P" if white_to_move else "p"
    options = []
    for (file, r), p in board.items():
        if p != pushed or r != rank:
            continue
        passed, start = (file, rank + step), (file, rank + 2 * step)
        if passed in board or start in board:
            continue
        if board.get((file - 1, rank)) == taker or board.get((file + 1, rank)) == taker:
            options.append(passed)
    return rng.choice(options) if options else None


def random_position(rng, material, with_ep):
    """A legal position of the material, the stronger side white or black at random."""
    strong, weak = material.split("v")
    if rng.random() < 0.5:
        letters = list(strong.upper()) + list(weak.lower())
    else:
        letters = list(weak.upper()) + list(strong.lower())
    while True:
        board = {}
        for p in letters:
            while True:
                square = (rng.randrange(8), rng.randrange(8))
                if square in board or (p in "Pp" and square[1] in (0, 7)):
                    continue
                board[square] = p
                break
        white_to_move = rng.random() < 0.5
        # The side not to move may not be in check; kings side by side are that too.
        other_king = next(s for s, p in board.items() if p == ("k" if white_to_move else "K"))
        if attacked(board, other_king, white_to_move):
            continue
        ep = ep_square(board, white_to_move, rng) if with_ep else None
        if with_ep and ep is None:
            continue
        # Half the others have a fifty-move counter high enough to spoil some
        # wins and losses: the cursed wins and blessed losses.
        clock = 0 if with_ep or rng.random() < 0.5 else rng.randrange(50, 100)
        return fen(board, white_to_move, ep, clock)


def probe(position):
    """Fathom's tags for the position, or None when it has no answer or no move."""
    run = subprocess.run([FATHOM, f"--path={TABLES}", position], capture_output=True, text=True)
    if run.returncode != 0:
        return None
    tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]$', run.stdout, re.M))
    if not (tags["WinningMoves"] or tags["DrawingMoves"] or tags["LosingMoves"]):
        return None
    return tags


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 400
    rng = random.Random(SEED)
    names = materials()
    print("# Random legal positions of the 3- and 4-piece tables and the answers of")
    print("# /usr/games/fathom, written by tools/tablebase_fixture.py:")
    print("# FEN | WDL | DTZ | winning moves | drawing moves | losing moves")
    seen = set()
    while len(seen) < count:
        with_ep = len(seen) % EP_SHARE == 0
        position = random_position(rng, EP_MATERIAL if with_ep else rng.choice(names), with_ep)
        if position in seen:
            continue
        tags = probe(position)
        if tags is None:
            continue
        seen.add(position)
        fields = [position, tags["WDL"], tags["DTZ"], tags["WinningMoves"], tags["DrawingMoves"], tags["LosingMoves"]]
        print(" | ".join(fields))


if __name__ == "__main__":
    main()
