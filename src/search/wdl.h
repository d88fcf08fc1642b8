// What a score means for the result: the expected wins, draws and losses of
// the side to move, in permille of games, by a model fitted to the engine's
// own games.
#pragma once

#include "board/board.h"

struct WinDrawLoss {
  int win = 0;
  int draw = 0;
  int loss = 0;
  friend bool operator==(WinDrawLoss, WinDrawLoss) = default;
};

constexpr WinDrawLoss CERTAIN_WIN = {1000, 0, 0};
constexpr WinDrawLoss CERTAIN_DRAW = {0, 1000, 0};
constexpr WinDrawLoss CERTAIN_LOSS = {0, 0, 1000};

// The material the model reads: a pawn 1, a knight or bishop 3, a rook 5 and
// a queen 9, of both sides together.
int wdl_material(const Board& b);

// The expectation from a score of the side to move with this much material on
// the board; a mate or tablebase score is certain. The three sum to 1000.
WinDrawLoss win_draw_loss(int score, int material);
