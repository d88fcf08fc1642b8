// What annotate reports besides the games: the summary table a person reads,
// the same figures as JSON for programs, and files written whole or not at all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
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

struct PlayerTotal {
  std::string name;
  int games = 0;
  PlayerFigures figures;
};

// The summary of the games done so far, gathered a game at a time. Each
// game's rows wait in files of a private temporary folder, so that memory
// holds only the players' totals however many games a file has (in memory
// where no such folder can be made).
class Summary {
 public:
  explicit Summary(std::string analyst);
  ~Summary();
  Summary(const Summary&) = delete;
  Summary& operator=(const Summary&) = delete;

  void add(const GameRecord& game);
  // Whether every game added is kept: false once the temporary folder would take no more.
  bool whole() const;
  // Where the games' rows wait, or empty where they are kept in memory.
  const std::filesystem::path& folder() const { return folder_; }
  // The games one a row, White's line then Black's, then each player's totals
  // over the games, in the order the players first appear.
  void write_table(std::ostream& out);
  // The same as one JSON object: {"analyst", "games": [...], "players": [...]}.
  void write_json(std::ostream& out);

 private:
  std::string analyst_;
  size_t games_ = 0;
  std::vector<PlayerTotal> totals_;
  std::map<std::string, size_t> place_;  // of each name in totals_
  std::filesystem::path folder_;
  std::unique_ptr<std::iostream> table_rows_, json_games_;
};

// The same summaries of a whole list of games, as text.
std::string summary_table(const std::vector<GameRecord>& games, const std::string& analyst);
std::string summary_json(const std::vector<GameRecord>& games, const std::string& analyst);

// Writes the text (`write` writes it) to a file beside `path`, then renames
// it to `path`, so that the file is either whole or as it was; returns the
// problem, or nothing.
std::optional<std::string> write_whole(const std::string& path, const std::function<void(std::ostream&)>& write);
std::optional<std::string> write_whole(const std::string& path, const std::string& text);
