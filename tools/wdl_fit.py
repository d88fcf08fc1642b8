#!/usr/bin/env python3
"""Fits the win/draw/loss model to the records of tools/wdl_games.py and
prints its constants for the engine with a calibration table.

Usage: tools/wdl_fit.py [POSITIONS]   (default build/wdl/positions.csv)
It takes some 4 minutes for the 3600 games of tools/wdl_games.py's default.

The model: the side to move, with a score of s centipawns and material M on
the board, wins with the chance
    P_win(s, M) = 1 / (1 + exp(-(s - a(M)) / b(M))),
loses with P_loss(s, M) = P_win(-s, M), and draws otherwise. M is pawns +
3 * (knights + bishops) + 5 * rooks + 9 * queens of both sides, clamped to
[10, 78]: below 10 points only a few pieces are left, each combination a
case of its own (a rook mates alone, a knight cannot), which no smooth curve
in M follows, so they share the model of M = 10; more than 78 only comes from
promotions. a and b are polynomials in m = M / 78, so that m = 1 is the
material of the starting position.

Positions before ply 16 (from the opening line's position) are skipped: those
of the games that share an opening line are much alike, so they would count
one position many times over. So are mate scores and scores beyond 1500
centipawns, which the adjudication cuts short and which the model need not
tell apart (they are all but won or lost).

The parameters maximise the likelihood of the outcomes by Fisher scoring:
Newton's method with the expected Hessian, which is positive definite, and a
backtracking line search. Scores are in pawns inside the fit so that the
parameters are of order one. The degrees of the two polynomials (0 to 4) are
chosen by cross-validation over games, since the positions of one game share
its result and are far from independent: starting from a and b that do not
depend on the material, each step raises the degree of a or of b, whichever
gains more held-out log-likelihood, and only while the gain exceeds its
standard error over the folds. The output compares the chosen model with the
one whose a and b do not depend on the material.
"""

import csv
import math
import sys

POSITIONS = "build/wdl/positions.csv"
MIN_PLY = 16
SCORE_LIMIT = 1500
MATERIAL_MIN, MATERIAL_MAX = 10, 78
MATERIAL_SCALE = 78
# The fit works in pawns, so that its parameters are of order one.
PAWN = 100
# Low degrees only: higher ones swing at the ends of the range, where the
# positions are fewest, more than they follow the data.
MAX_DEGREE = 4
FOLDS = 5

# Fisher scoring starts from a = b = one pawn, a model under which every
# outcome has a fair chance.
START_A, START_B = 1.0, 1.0
MAX_ITERATIONS = 100
MAX_HALVINGS = 40
# Stops when the expected gain of a Newton step, per position, is below this.
TOLERANCE = 1e-12
# A step must gain at least this share of what its slope promised.
ARMIJO = 1e-4

WIN, DRAW, LOSS = 0, 1, 2
SCORE_EDGES = [-1500, -1000, -700, -500, -400, -300, -200, -100, 0, 100, 200, 300, 400, 500, 700, 1000, 1500]
MATERIAL_BANDS = [(0, 20), (20, 40), (40, 60), (60, math.inf)]
SHOWN_MATERIALS = [10, 20, 30, 40, 50, 60, 70, 78]


def read_positions(path):
    """(game, score in pawns, material, outcome for the side to move) of
    every position that the fit uses."""
    positions = []
    with open(path, newline="") as file:
        for row in csv.DictReader(file):
            score = int(row["score"])
            if row["kind"] != "cp" or abs(score) > SCORE_LIMIT or int(row["ply"]) < MIN_PLY:
                continue
            positions.append((int(row["game"]), score / PAWN, int(row["material"]), outcome(row["result"], row["side"])))
    return positions


def outcome(result, side):
    if result == "1/2-1/2":
        return DRAW
    return WIN if (result == "1-0") == (side == "w") else LOSS


def clamped(material):
    return min(max(material, MATERIAL_MIN), MATERIAL_MAX)


def aggregate(positions):
    """The positions counted by clamped material, score and outcome: all the
    likelihood needs, in far fewer cells."""
    cells = {}
    for _, score, material, result in positions:
        counts = cells.setdefault(clamped(material), {}).setdefault(score, [0, 0, 0])
        counts[result] += 1
    return {m: sorted((s, c) for s, c in by_score.items()) for m, by_score in cells.items()}


def powers(material, count):
    """1, m, m^2, ... for the material M, count of them."""
    m = clamped(material) / MATERIAL_SCALE
    return [m**k for k in range(count)]


def centre_and_width(model, material):
    """a(M) and b(M) of a model (the coefficients of a, those of b)."""
    a_coefficients, b_coefficients = model
    phi = powers(material, max(len(a_coefficients), len(b_coefficients)))
    a = sum(c * p for c, p in zip(a_coefficients, phi))
    b = sum(c * p for c, p in zip(b_coefficients, phi))
    return a, b


def sigmoid(x):
    if x >= 0:
        return 1 / (1 + math.exp(-x))
    e = math.exp(x)
    return e / (1 + e)


def probabilities(score, a, b):
    """Win, draw and loss of the side to move. The draw is written as a
    product so that it keeps its precision where it is tiny."""
    x, y = (score - a) / b, (-score - a) / b
    draw = sigmoid(-x) * sigmoid(-y) * -math.expm1(-2 * a / b)
    return sigmoid(x), draw, sigmoid(y)


def feasible(model):
    """Whether the model is a distribution over the whole clamped range:
    a positive width, and a positive centre so that the draw is positive."""
    for material in range(MATERIAL_MIN, MATERIAL_MAX + 1):
        a, b = centre_and_width(model, material)
        if a <= 0 or b <= 0:
            return False
    return True


def log_sigmoid(x):
    if x >= 0:
        return -math.log1p(math.exp(-x))
    return x - math.log1p(math.exp(x))


def log_probabilities(score, a, b):
    """The logarithms of win, draw and loss, computed so that no outcome,
    however unlikely, underflows to a probability of zero."""
    x, y = (score - a) / b, (-score - a) / b
    draw = log_sigmoid(-x) + log_sigmoid(-y) + math.log(-math.expm1(-2 * a / b))
    return log_sigmoid(x), draw, log_sigmoid(y)


def log_likelihood(cells, model):
    """The log-likelihood of the cells' outcomes, minus infinity for a model
    that is no distribution somewhere."""
    if not feasible(model):
        return -math.inf
    total = 0.0
    for material, scores in cells.items():
        a, b = centre_and_width(model, material)
        for score, counts in scores:
            for log_p, n in zip(log_probabilities(score, a, b), counts):
                total += n * log_p
    return total


def slopes(score, a, b):
    """The probabilities and their derivatives by a and by b."""
    x, y = (score - a) / b, (-score - a) / b
    win, draw, loss = probabilities(score, a, b)
    dwin = win * (1 - win) / b
    dloss = loss * (1 - loss) / b
    win_a, win_b = -dwin, -dwin * x
    loss_a, loss_b = -dloss, -dloss * y
    return (win, draw, loss), ((win_a, win_b), (-win_a - loss_a, -win_b - loss_b), (loss_a, loss_b))


def gradient_and_fisher(cells, model):
    """The log-likelihood's gradient and its expected negative Hessian in the
    model's coefficients (those of a, then those of b), summed per material
    in a and b first, then spread over the coefficients."""
    # Coefficient i is that of m^power in a (curve 0) or in b (curve 1).
    terms = [(0, k) for k in range(len(model[0]))] + [(1, k) for k in range(len(model[1]))]
    size = len(terms)
    gradient = [0.0] * size
    fisher = [[0.0] * size for _ in range(size)]
    for material, scores in cells.items():
        a, b = centre_and_width(model, material)
        g = [0.0, 0.0]
        f = [[0.0, 0.0], [0.0, 0.0]]
        for score, counts in scores:
            probs, derivs = slopes(score, a, b)
            n = sum(counts)
            for p, (da, db), observed in zip(probs, derivs, counts):
                # A probability that underflowed adds nothing that a double holds.
                if p <= 0:
                    continue
                g[0] += observed * da / p
                g[1] += observed * db / p
                f[0][0] += n * da * da / p
                f[0][1] += n * da * db / p
                f[1][1] += n * db * db / p
        f[1][0] = f[0][1]
        phi = powers(material, size)
        for i, (curve_i, power_i) in enumerate(terms):
            gradient[i] += g[curve_i] * phi[power_i]
            for j, (curve_j, power_j) in enumerate(terms):
                fisher[i][j] += f[curve_i][curve_j] * phi[power_i] * phi[power_j]
    return gradient, fisher


def solve(matrix, vector):
    """x with matrix x = vector, by Gaussian elimination with partial pivoting."""
    n = len(vector)
    rows = [list(matrix[i]) + [vector[i]] for i in range(n)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(rows[r][col]))
        rows[col], rows[pivot] = rows[pivot], rows[col]
        for r in range(col + 1, n):
            factor = rows[r][col] / rows[col][col]
            for c in range(col, n + 1):
                rows[r][c] -= factor * rows[col][c]
    x = [0.0] * n
    for r in reversed(range(n)):
        x[r] = (rows[r][n] - sum(rows[r][c] * x[c] for c in range(r + 1, n))) / rows[r][r]
    return x


def count(cells):
    return sum(sum(c) for scores in cells.values() for _, c in scores)


def flat(model):
    return model[0] + model[1]


def shaped(vector, model):
    """The vector's coefficients as a model of the same degrees as model."""
    size_a = len(model[0])
    return vector[:size_a], vector[size_a:]


def fit(cells, start):
    """The maximum-likelihood model, by Fisher scoring from the model start."""
    model = start
    value = log_likelihood(cells, model)
    positions = count(cells)
    for _ in range(MAX_ITERATIONS):
        gradient, fisher = gradient_and_fisher(cells, model)
        step = solve(fisher, gradient)
        slope = sum(g * s for g, s in zip(gradient, step))
        if slope / positions < TOLERANCE:
            break
        t = 1.0
        for _ in range(MAX_HALVINGS):
            trial = shaped([p + t * s for p, s in zip(flat(model), step)], model)
            trial_value = log_likelihood(cells, trial)
            if trial_value >= value + ARMIJO * t * slope:
                break
            t /= 2
        else:
            break
        model, value = trial, trial_value
    return model, value


def padded(model, target):
    """The model with zero coefficients up to the degrees target: the same
    curves, a start for the fit of those degrees."""
    return tuple(c + [0.0] * (d + 1 - len(c)) for c, d in zip(model, target))


def folds_of(positions):
    """(training cells, held-out cells) for each fold of games."""
    return [
        (aggregate([p for p in positions if p[0] % FOLDS != f]), aggregate([p for p in positions if p[0] % FOLDS == f]))
        for f in range(FOLDS)
    ]


def cross_validated(folds, target, starts):
    """The fits of degrees target to each fold's training games, from the
    fold's model in starts, and their log-likelihoods per position on the
    fold's held-out games."""
    models, scores = [], []
    for (training, held_out), start in zip(folds, starts):
        model, _ = fit(training, padded(start, target))
        models.append(model)
        scores.append(log_likelihood(held_out, model) / count(held_out))
    return models, scores


def mean_and_error(values):
    """The mean and its standard error."""
    mean = sum(values) / len(values)
    variance = sum((x - mean) ** 2 for x in values) / (len(values) - 1)
    return mean, math.sqrt(variance / len(values))


def select_degrees(positions):
    """The degrees of a and b by forward selection: from constant a and b,
    each step raises the degree of a or of b, whichever gains more held-out
    log-likelihood, while that gain exceeds its standard error over the
    folds. Returns the chosen degrees, a fold's model of them and the steps
    tried, as (degrees, held-out log-likelihood per position, gain, error,
    taken)."""
    folds = folds_of(positions)
    current = (0, 0)
    models, scores = cross_validated(folds, current, [([START_A], [START_B])] * FOLDS)
    steps = [(current, sum(scores) / FOLDS, None, None, True)]
    while True:
        tries = []
        for target in [(current[0] + 1, current[1]), (current[0], current[1] + 1)]:
            if max(target) <= MAX_DEGREE:
                tries.append((target, *cross_validated(folds, target, models)))
        if not tries:
            return current, models[0], steps
        target, new_models, new_scores = max(tries, key=lambda t: sum(t[2]))
        gain, error = mean_and_error([new - old for new, old in zip(new_scores, scores)])
        for other, _, other_scores in tries:
            if other != target:
                steps.append((other, sum(other_scores) / FOLDS, None, None, False))
        taken = gain > error
        steps.append((target, sum(new_scores) / FOLDS, gain, error, taken))
        if not taken:
            return current, models[0], steps
        current, models, scores = target, new_models, new_scores


def print_selection(steps, chosen, chosen_value, constant_value, positions):
    print(f"forward selection of the degrees, held-out log-likelihood per position over {FOLDS} folds of games:")
    print("  a  b  parameters  held-out     gain over the step before")
    for (degree_a, degree_b), value, gain, error, taken in steps:
        if gain is None:
            note = "" if taken else "(the other way gained less)"
        else:
            note = f"{gain:+.6f} +- {error:.6f}" + ("" if taken else "  not taken: no more than its error")
        print(f"  {degree_a}  {degree_b}  {degree_a + degree_b + 2:10}  {value:.6f}    {note}")
    print(f"chosen: a of degree {chosen[0]}, b of degree {chosen[1]}")
    if MAX_DEGREE in chosen:
        print(f"(no degree above {MAX_DEGREE} is tried)")
    print(f"log-likelihood per position on all the positions: {chosen_value / positions:.6f} for the chosen model,")
    print(f"{constant_value / positions:.6f} for a and b independent of the material: a gain of {(chosen_value - constant_value) / positions:.6f}")
    print()


def print_constants(model, positions, games):
    a, b = ([PAWN * c for c in curve] for curve in model)
    print(f"// Win/draw/loss model fitted by tools/wdl_fit.py to {positions} positions of {games} self-play games.")
    print("// P_win(s, M) = 1 / (1 + exp(-(s - a) / b)), P_loss(s, M) = P_win(-s, M), the draw the rest,")
    print(f"// with a and b polynomials in m = clamp(M, {MATERIAL_MIN}, {MATERIAL_MAX}) / {MATERIAL_SCALE}, in centipawns:")
    print("// a = WDL_A[0] + WDL_A[1] * m + ..., b likewise.")
    print(f"constexpr int WDL_MATERIAL_MIN = {MATERIAL_MIN};")
    print(f"constexpr int WDL_MATERIAL_MAX = {MATERIAL_MAX};")
    print(f"constexpr double WDL_MATERIAL_SCALE = {MATERIAL_SCALE:.1f};")
    print(f"constexpr std::array<double, {len(a)}> WDL_A = {{{', '.join(f'{c:.6f}' for c in a)}}};")
    print(f"constexpr std::array<double, {len(b)}> WDL_B = {{{', '.join(f'{c:.6f}' for c in b)}}};")
    print()
    print("material M:  " + "".join(f"{m:7}" for m in SHOWN_MATERIALS))
    print("a(M) in cp:  " + "".join(f"{PAWN * centre_and_width(model, m)[0]:7.1f}" for m in SHOWN_MATERIALS))
    print("b(M) in cp:  " + "".join(f"{PAWN * centre_and_width(model, m)[1]:7.1f}" for m in SHOWN_MATERIALS))
    print()


def band_index(value, edges):
    """The band [edges[i], edges[i + 1]) that holds value, the last one closed."""
    last = len(edges) - 2
    return next((i for i in range(last) if value < edges[i + 1]), last)


def permille(values, total):
    return "/".join(f"{round(1000 * v / total):4}" for v in values)


def print_calibration(positions, model):
    print("calibration: W/D/L of the side to move in permille, predicted (mean over the positions) and observed")
    edges = [e / PAWN for e in SCORE_EDGES]
    for low, high in MATERIAL_BANDS:
        band = [p for p in positions if low <= p[2] < high]
        title = f"M < {high}" if low == 0 else (f"M >= {low}" if high == math.inf else f"{low} <= M < {high}")
        print(f"{title}: {len(band)} positions of {len({p[0] for p in band})} games")
        print("  score cp        positions  games  predicted W/D/L  observed W/D/L")
        rows = [[0, set(), [0.0, 0.0, 0.0], [0, 0, 0]] for _ in range(len(edges) - 1)]
        for game, score, material, result in band:
            row = rows[band_index(score, edges)]
            row[0] += 1
            row[1].add(game)
            a, b = centre_and_width(model, material)
            for k, p in enumerate(probabilities(score, a, b)):
                row[2][k] += p
            row[3][result] += 1
        for i, (n, games, predicted, observed) in enumerate(rows):
            if n:
                label = f"{SCORE_EDGES[i]}..{SCORE_EDGES[i + 1]}"
                print(f"  {label:14} {n:10} {len(games):6}  {permille(predicted, n):15}  {permille(observed, n)}")
        print()


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else POSITIONS
    positions = read_positions(path)
    games = len({p[0] for p in positions})
    totals = [sum(1 for p in positions if p[3] == k) for k in (WIN, DRAW, LOSS)]
    print(f"{len(positions)} positions of {games} games (ply >= {MIN_PLY}, |score| <= {SCORE_LIMIT} cp, no mates)")
    print(f"outcomes for the side to move: win {totals[0]}, draw {totals[1]}, loss {totals[2]}")
    print()
    chosen, start, steps = select_degrees(positions)
    cells = aggregate(positions)
    model, value = fit(cells, start)
    _, constant_value = fit(cells, ([START_A], [START_B]))
    print_selection(steps, chosen, value, constant_value, len(positions))
    print_constants(model, len(positions), games)
    print_calibration(positions, model)


if __name__ == "__main__":
    main()
