// Long legal games for the tests, made up deterministically.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "movegen/movegen.h"

namespace long_game {

struct Game {
  std::vector<std::string> moves;  // coordinate text, from the start position
  std::string final_fen;
};

// A fixed pseudo-random walk from the start position that never ends the
// game: each move leaves the opponent at least one legal reply. Castling,
// en passant and promotion are played whenever they come up, and captures
// only now and then, so that material lasts and the special moves occur.
inline Game random_walk(int plies) {
  auto b = std::make_unique<Board>();
  set_fen(*b, START_FEN);
  Game game;
  uint64_t seed = 0x2545f4914f6cdd1dULL;
  auto preference = [&](Move m, bool allow_capture) {
    if (move_kind(m) != NORMAL) return 0;
    if (b->piece_on[move_to(m)] == NO_PIECE) return 1;
    return allow_capture ? 1 : 2;
  };
  while (int(game.moves.size()) < plies) {
    Move list[MAX_MOVES];
    const int count = int(gen_moves(*b, list) - list);
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const int first = int((seed >> 33) % uint64_t(count));
    const bool allow_capture = (seed >> 20) % 16 == 0;
    bool played = false;
    for (int rank = 0; rank < 3 && !played; ++rank)
      for (int i = 0; i < count && !played; ++i) {
        const Move m = list[(first + i) % count];
        if (preference(m, allow_capture) != rank) continue;
        play(*b, m);
        Move replies[MAX_MOVES];
        played = gen_moves(*b, replies) != replies;
        if (played)
          game.moves.push_back(move_to_text(*b, m));
        else
          undo(*b);
      }
    if (!played) break;  // every move would end the game; the caller sees a short game
    // A fresh reading keeps the walk off the end of the stack.
    if (b->st - b->states > STATE_STACK_SIZE / 2) set_fen(*b, get_fen(*b));
  }
  game.final_fen = get_fen(*b);
  return game;
}

// Both king's knights out and back: the start position again every four plies.
inline Game knight_shuffle(int plies) {
  const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  Game game;
  for (int ply = 0; ply < plies; ++ply) game.moves.push_back(cycle[ply % 4]);
  return game;
}

inline std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

}  // namespace long_game
