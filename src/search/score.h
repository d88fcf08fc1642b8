// Scores and the bands they fall in: the mates, the tablebase wins and losses
// just below them, and the evaluations below those.
#pragma once

// Scores are from the side to move's view. Mated at ply p scores p - MATE_SCORE.
constexpr int MATE_SCORE = 16000;
// The plies a line from the root may reach: the search's records, and the
// distances the mate and tablebase bands leave room for.
constexpr int MAX_PLY = 136;
// At or beyond it a score is a mate, for (positive) or against the side to move.
constexpr int MATE_RANGE = MATE_SCORE - MAX_PLY;
// Just below the mates, a win the tables promise: at ply p it scores
// TB_WIN_SCORE - p, so that nearer wins score higher, and a loss the negation.
constexpr int TB_WIN_SCORE = MATE_RANGE - 1;
// At or beyond it (and below the mates) a score is a tablebase win or loss.
constexpr int TB_RANGE = TB_WIN_SCORE - MAX_PLY;
constexpr int INF_SCORE = 32767;
