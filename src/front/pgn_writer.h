// Writes PGN games in the export format, which every reader takes.
#pragma once

#include <string>

#include "front/pgn_game.h"

// The export format's longest line.
constexpr size_t PGN_LINE_LENGTH = 79;

// The game as export-format text, ending in a blank line: the seven-tag
// roster first (a missing tag as "?", the date as "????.??.??"), then the
// other tags in their order; move numbers before White's moves and before
// Black's after a comment or variation; NAGs as `$n`; comments in braces
// (text with a `}` as several comments, split there); lines of at most
// PGN_LINE_LENGTH characters, longer only where one word is. A game read
// only in part ends with a comment that says why, then its unread text as
// comments.
std::string pgn_text(const PgnGame& game);
