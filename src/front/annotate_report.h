// What annotate reports besides the games: the summary table a person reads,
// the same figures as JSON for programs, and files written whole or not at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front/game_analysis.h"
#include "front/pgn_game.h"

// One annotated game's figures, as the summary gives them.
struct GameRecord {
  size_t number = 0;  // in the order of the whole input, from 1
  std::string event, site, date, round, result;
  std::string names[2];  // by colour, "?" where the game has no tag
  bool complete = true;  // every move of the game was read
  int plies = 0;         // of its main line
  PlayerFigures players[2];
};

// The text's code points: valid UTF-8 kept, each byte that is not as U+FFFD
// and each control character as '?', as names come from files of any encoding.
std::vector<std::string> code_points(std::string_view text);

GameRecord game_record(size_t number, const PgnGame& game, const GameAnalysis& analysis);

// The games one a row, White's line then Black's, then each player's totals
// over the games, in the order the players first appear.
std::string summary_table(const std::vector<GameRecord>& games, const std::string& analyst);
// The same as one JSON object: {"analyst", "games": [...], "players": [...]}.
std::string summary_json(const std::vector<GameRecord>& games, const std::string& analyst);

// Writes the text to a file beside `path`, then renames it to `path`, so that
// the file is either whole or as it was; returns the problem, or nothing.
std::optional<std::string> write_whole(const std::string& path, const std::string& text);
