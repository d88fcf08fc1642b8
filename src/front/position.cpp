// The "position" command: its words read, the engine's refusals reported.
#include "front/position.h"

#include <string>
#include <vector>

#include "engine/engine.h"
#include "front/output.h"
#include "front/words.h"

void position_command(UciOutput& out, Engine& engine, std::istream& words) {
  std::string word;
  words >> word;
  std::string fen;
  if (word == "startpos") {
    fen = START_FEN;
    words >> word;  // stands where "moves" belongs; not examined
  } else if (word == "fen") {
    while (words >> word && word != "moves") fen += word + ' ';
  } else {
    out.line("info string position needs startpos or fen" +
             (word.empty() ? std::string() : ", not '" + shown(word) + "'") + ": the position stays as it was");
    return;
  }
  std::vector<std::string> moves;
  while (words >> word) moves.push_back(word);

  const std::optional<PositionError> error = engine.set_position(fen, moves);
  if (!error) return;
  if (error->kind == PositionError::Kind::FEN)
    out.line("info string position refused: " + error->text);
  else
    out.line("info string illegal move " + shown(error->text) + ", the moves after it are ignored");
}
