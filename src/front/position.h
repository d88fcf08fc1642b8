// The "position" command and reading moves from coordinate text.
#pragma once

#include <istream>
#include <string>

#include "board/board.h"

// Sets up the Board from "startpos" or "fen ...", then plays the moves after
// it, by the rules of Chess960 castling or of standard chess. A FEN that
// cannot be played safely is refused, and the moves stop at the first word
// that is no legal move; each refusal prints one info string.
void position_command(Board& b, std::istream& words, bool chess960);

// The legal move of the Board that the word names (the promotion letter in
// either case), or 0 when it names none.
Move move_from_text(const Board& b, const std::string& word);
