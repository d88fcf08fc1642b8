// A game as a PGN file holds it: the tags in their order, the moves with the
// players' comments, NAGs and variations, the result, and where reading
// stopped, whatever was not understood. Writing it back gives the same game.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bitboard/types.h"

struct PgnTag {
  std::string name;
  std::string value;
  friend bool operator==(const PgnTag&, const PgnTag&) = default;
};

struct PgnMove;

// A line of play: the comments before its first move, then its moves.
struct PgnLine {
  std::vector<std::string> comments;
  std::vector<PgnMove> moves;
  friend bool operator==(const PgnLine&, const PgnLine&);
};

// What follows a move: a comment, or a variation, another line played from
// the position before the move.
struct PgnNote {
  std::string comment;
  std::optional<PgnLine> variation;
  friend bool operator==(const PgnNote&, const PgnNote&) = default;
};

struct PgnMove {
  Move move = 0;
  std::string san;  // as the standard writes it, whatever form the file had
  std::vector<int> nags;
  std::vector<PgnNote> notes;  // in the order read
  friend bool operator==(const PgnMove&, const PgnMove&) = default;
};

inline bool operator==(const PgnLine& a, const PgnLine& b) { return a.comments == b.comments && a.moves == b.moves; }

// Where and why a game could not be read to its end.
struct PgnError {
  int line = 0;  // of the input, from 1
  std::string text;
  friend bool operator==(const PgnError&, const PgnError&) = default;
};

struct PgnGame {
  int number = 0;  // its place in the input, from 1
  std::vector<PgnTag> tags;
  std::string start_fen;  // empty for the standard start position
  bool chess960 = false;
  PgnLine moves;
  std::string result;  // "1-0", "0-1", "1/2-1/2" or "*"
  std::optional<PgnError> error;
  // The movetext from where reading stopped to the result, as it was read.
  std::string unread;
  friend bool operator==(const PgnGame&, const PgnGame&) = default;

  // The tag's value, or nullptr when the game has no such tag.
  const std::string* tag(const std::string& name) const;
};

// "game 3 (Event "Casual", White "Anna", Black "Ben")", each tag only where
// the game has it.
std::string game_label(const PgnGame& game);
// The game's label, the line and the error, on one line.
std::string error_message(const PgnGame& game);
