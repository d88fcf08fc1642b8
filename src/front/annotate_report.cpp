// The summary of an annotate run as a table and as JSON, and the files
// written whole.
#include "front/annotate_report.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

std::vector<std::string> code_points(std::string_view text) {
  std::vector<std::string> points;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && i + length <= text.size() && !(length == 2 && c < 0xC2);
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!valid) {
      points.push_back("\xEF\xBF\xBD");
      ++i;
      continue;
    }
    points.push_back(c < 0x20 || c == 0x7F ? std::string("?") : std::string(text.substr(i, length)));
    i += length;
  }
  return points;
}

namespace {

// The text in exactly `width` columns, cut with "..." where it is longer.
std::string cell(std::string_view text, size_t width) {
  std::vector<std::string> points = code_points(text);
  if (points.size() > width) {
    points.resize(width - 3);
    points.insert(points.end(), 3, ".");
  }
  std::string out;
  for (const std::string& p : points) out += p;
  return out + std::string(width - points.size(), ' ');
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const std::string& p : code_points(text)) {
    out += p == "\"" || p == "\\" ? "\\" + p : p;
  }
  return out + "\"";
}

std::string figure_columns(const PlayerFigures& f) {
  char text[64];
  std::snprintf(text, sizeof text, "%4d %4d %4d %5ld %8.1f%%", f.inaccuracies, f.mistakes, f.blunders,
                std::lround(f.average_centipawn_loss()), f.accuracy());
  return text;
}

std::string json_figures(const PlayerFigures& f) {
  char text[160];
  std::snprintf(text, sizeof text,
                "\"moves\": %d, \"inaccuracies\": %d, \"mistakes\": %d, \"blunders\": %d, "
                "\"average_centipawn_loss\": %.1f, \"accuracy\": %.1f",
                f.moves, f.inaccuracies, f.mistakes, f.blunders, f.average_centipawn_loss(), f.accuracy());
  return text;
}

struct PlayerTotal {
  std::string name;
  int games = 0;
  PlayerFigures figures;
};

// Each player's figures over the games, in the order the players first appear.
std::vector<PlayerTotal> player_totals(const std::vector<GameRecord>& games) {
  std::vector<PlayerTotal> totals;
  std::map<std::string, size_t> place;
  for (const GameRecord& game : games)
    for (Color c : {WHITE, BLACK}) {
      const auto [it, added] = place.emplace(game.names[c], totals.size());
      if (added) totals.push_back({game.names[c], 0, {}});
      PlayerTotal& total = totals[it->second];
      const PlayerFigures& f = game.players[c];
      // One who played both sides, as an engine in self-play, played one game.
      if (c == WHITE || game.names[BLACK] != game.names[WHITE]) ++total.games;
      total.figures.moves += f.moves;
      total.figures.inaccuracies += f.inaccuracies;
      total.figures.mistakes += f.mistakes;
      total.figures.blunders += f.blunders;
      total.figures.centipawn_loss += f.centipawn_loss;
      total.figures.accuracy_sum += f.accuracy_sum;
    }
  return totals;
}

constexpr size_t NAME_WIDTH = 25;

}  // namespace

GameRecord game_record(size_t number, const PgnGame& game, const GameAnalysis& analysis) {
  const auto tag = [&](const char* name) {
    const std::string* value = game.tag(name);
    return value && !value->empty() ? *value : std::string("?");
  };
  GameRecord record{number, tag("Event"), tag("Site"), tag("Date"), tag("Round"), game.result,
                    {tag("White"), tag("Black")}, !game.error, int(game.moves.moves.size()), {}};
  record.players[WHITE] = analysis.players[WHITE];
  record.players[BLACK] = analysis.players[BLACK];
  return record;
}

std::string summary_table(const std::vector<GameRecord>& games, const std::string& analyst) {
  std::string text = analyst + ": " + std::to_string(games.size()) + (games.size() == 1 ? " game" : " games") + ".\n";
  if (games.empty()) return text;
  text += "\nGame " + cell("Player", NAME_WIDTH) + " Colour Result    ?!    ?   ??  ACPL  Accuracy\n";
  for (const GameRecord& game : games) {
    char number[24];
    std::snprintf(number, sizeof number, "%4zu ", game.number);
    text += number + cell(game.names[WHITE], NAME_WIDTH) + " White  " + cell(game.result, 8) +
            figure_columns(game.players[WHITE]) + (game.complete ? "" : "  read in part") + "\n";
    text += "     " + cell(game.names[BLACK], NAME_WIDTH) + " Black  " + cell("", 8) +
            figure_columns(game.players[BLACK]) + "\n";
  }
  text += "\n" + cell("Player", NAME_WIDTH) + " Games  Moves    ?!    ?   ??  ACPL  Accuracy\n";
  for (const PlayerTotal& total : player_totals(games)) {
    char counts[32];
    std::snprintf(counts, sizeof counts, " %5d  %5d ", total.games, total.figures.moves);
    text += cell(total.name, NAME_WIDTH) + counts + figure_columns(total.figures) + "\n";
  }
  return text;
}

std::string summary_json(const std::vector<GameRecord>& games, const std::string& analyst) {
  std::string text = "{\n  \"analyst\": " + json_string(analyst) + ",\n  \"games\": [";
  for (size_t i = 0; i < games.size(); ++i) {
    const GameRecord& g = games[i];
    text += std::string(i ? "," : "") + "\n    {\"number\": " + std::to_string(g.number) +
            ", \"event\": " + json_string(g.event) + ", \"site\": " + json_string(g.site) +
            ", \"date\": " + json_string(g.date) + ", \"round\": " + json_string(g.round) +
            ", \"result\": " + json_string(g.result) + ", \"plies\": " + std::to_string(g.plies) +
            ", \"complete\": " + (g.complete ? "true" : "false") + ",\n     \"white\": {\"name\": " +
            json_string(g.names[WHITE]) + ", " + json_figures(g.players[WHITE]) + "},\n     \"black\": {\"name\": " +
            json_string(g.names[BLACK]) + ", " + json_figures(g.players[BLACK]) + "}}";
  }
  text += std::string(games.empty() ? "" : "\n  ") + "],\n  \"players\": [";
  const std::vector<PlayerTotal> totals = player_totals(games);
  for (size_t i = 0; i < totals.size(); ++i)
    text += std::string(i ? "," : "") + "\n    {\"name\": " + json_string(totals[i].name) +
            ", \"games\": " + std::to_string(totals[i].games) + ", " + json_figures(totals[i].figures) + "}";
  return text + (totals.empty() ? "" : "\n  ") + "]\n}\n";
}

std::optional<std::string> write_whole(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".part" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write '" + path + "': " + std::strerror(errno);
    out << text;
    out.close();
    if (!out) {
      const int error = errno;
      std::remove(temporary.c_str());
      return "cannot write '" + path + "': " + std::strerror(error);
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    return "cannot write '" + path + "': " + std::strerror(error);
  }
  return std::nullopt;
}
