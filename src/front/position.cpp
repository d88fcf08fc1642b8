// The "position" command: FEN or the start position, then the moves played.
#include "front/position.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "front/words.h"
#include "movegen/movegen.h"

Move move_from_text(const Board& b, const std::string& word) {
  if (word.size() != 4 && word.size() != 5) return 0;
  std::string text = word;
  if (text.size() == 5) text[4] = char(std::tolower(static_cast<unsigned char>(text[4])));
  Move list[MAX_MOVES];
  Move* const end = gen_moves(b, list);
  const Move* found = std::find_if(list, end, [&](Move m) { return move_to_text(b, m) == text; });
  return found != end ? *found : 0;
}

void position_command(Board& b, std::istream& words, bool chess960) {
  std::string word;
  if (!(words >> word)) return;
  if (word == "startpos") {
    set_fen(b, START_FEN, chess960);
    words >> word;  // stands where "moves" belongs; not examined
  } else if (word == "fen") {
    std::string fen;
    while (words >> word && word != "moves") fen += word + ' ';
    if (const char* problem = set_playable_fen(b, fen, chess960)) {
      std::cout << "info string position refused: " << problem << std::endl;
      return;
    }
  } else {
    return;
  }

  while (words >> word) {
    const Move m = move_from_text(b, word);
    if (!m) {
      std::cout << "info string illegal move " << shown(word) << ", the moves after it are ignored" << std::endl;
      return;
    }
    play(b, m);
    trim_history(b);
  }
}
