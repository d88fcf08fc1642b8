// One game's main line searched position by position by an engine of its
// own, and the annotations made of what the searches found: evaluations,
// marks by the loss of expected score, the engine's better line, and each
// player's figures.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "front/pgn_game.h"

struct AnalysisSettings {
  SearchLimits limits;  // the same for every position
  // Plies from the start left unmarked, as the book's.
  int skip_plies = 0;
  // The expected score (of a game point) a move must lose to be marked
  // an inaccuracy (?!), a mistake (?) and a blunder (??).
  double inaccuracy = 0.10, mistake = 0.20, blunder = 0.30;
  // The longest best line shown for a marked move, in plies.
  int line_plies = 10;
  // Lines searched in each position; a marked move gets them all but its own.
  int multipv = 1;
};

// A line the search found, with its score for the side to move.
struct ScoredLine {
  int score = 0;
  std::vector<Move> moves;
};

// What a search found in one position of the main line.
struct PositionVerdict {
  int legal_moves = 0;  // none: the game is over there
  bool checkmated = false;
  int score = 0;  // the side to move's view, in centipawns, or a mate score
  double expected = 0.5;  // the side to move's expected score, from 0 to 1
  int material = 0;       // as the win/draw/loss model reads it
  std::vector<Move> line;  // the best line, empty where no move is left
  std::vector<ScoredLine> others;  // the next best lines, by rank, where more than one was searched
};

// Each side's figures over its moves after the skipped plies.
struct PlayerFigures {
  int moves = 0;
  int inaccuracies = 0, mistakes = 0, blunders = 0;
  int64_t centipawn_loss = 0;  // summed, each move's clamped to MAX_CENTIPAWN_LOSS
  double accuracy_sum = 0;     // of each move's accuracy in percent
  double average_centipawn_loss() const { return moves ? double(centipawn_loss) / moves : 0; }
  double accuracy() const { return moves ? accuracy_sum / moves : 100; }
};

// The marks as the NAGs that write them.
enum MoveMark { NO_MARK = 0, MISTAKE = 2, BLUNDER = 4, INACCURACY = 6 };

struct GameAnalysis {
  std::vector<PositionVerdict> positions;  // one for each position of the main line
  std::vector<MoveMark> marks;             // one for each move analysed
  PlayerFigures players[2];                // by colour
  Color first_turn = WHITE;                // to move in the first position
  int first_move_number = 1;               // the first position's move number
  // White's expected score in the position, from 0 to 1.
  double white_expected(size_t position) const;
};

constexpr int MAX_CENTIPAWN_LOSS = 1000;

// A move's accuracy in percent from the expected score it loses (0 to 1):
// 100 for none, falling off exponentially.
double move_accuracy(double expected_loss);

// Searches every position of the game's main line with the engine, a new
// game for it, by the settings' limits; stops early, with the positions
// searched until then, once `stop` is set; counts each position searched in
// `searched`. The engine must be idle.
std::vector<PositionVerdict> analyse_positions(Engine& engine, const PgnGame& game, const AnalysisSettings& settings,
                                               const std::atomic<bool>& stop, std::atomic<uint64_t>& searched);

// Puts the verdicts into the game: after every move its evaluation as
// `[%eval ...]`, pawns from White's view or `#n` for a mate; a mark and the
// engine's best line on each move that loses enough expected score; the
// players' figures as a comment before the first move. Returns the figures.
GameAnalysis annotate_game(PgnGame& game, const std::vector<PositionVerdict>& verdicts, const AnalysisSettings& settings,
                           const std::string& analyst);

// A tablebase win or loss as an evaluation, in centipawns: larger than any
// evaluation the engine writes, and a figure GUIs show and plot as won.
constexpr int PROVEN_WIN_CENTIPAWNS = 10000;

// "0.24", "-1.05", "#3", "#-2": a score of the side to move `turn` as White
// sees it; a tablebase win "100.00", a loss "-100.00".
std::string eval_text(int score, Color turn);
