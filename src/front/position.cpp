// The "position" command: its words read, the engine's refusals reported.
#include "front/position.h"

#include <iostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "front/words.h"

// Only splits the words: set_position() judges the FEN and the moves, and the kind of its error
// picks the message.
void position_command(Engine& engine, std::istream& words) {
  std::string word;
  words >> word;
  std::string fen;
  if (word == "startpos") {
    fen = START_FEN;
    words >> word;  // stands where "moves" belongs; not examined
  } else if (word == "fen") {
    while (words >> word && word != "moves") fen += word + ' ';
  } else {
    // Returning before set_position() is what keeps the old position; a bare "position" leaves the
    // word empty, so nothing is quoted.
    std::cout << "info string position needs startpos or fen" << (word.empty() ? "" : ", not '" + shown(word) + "'")
              << ": the position stays as it was" << std::endl;
    return;
  }
  // For a FEN the loop above has already consumed "moves", so both forms go on at the first move.
  std::vector<std::string> moves;
  while (words >> word) moves.push_back(word);

  const std::optional<PositionError> error = engine.set_position(fen, moves);
  if (!error) return;
  if (error->kind == PositionError::Kind::FEN)
    std::cout << "info string position refused: " << error->text << std::endl;
  else
    std::cout << "info string illegal move " << shown(error->text) << ", the moves after it are ignored" << std::endl;
}
