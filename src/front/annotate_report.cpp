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
#include <sstream>

#include "platform/platform.h"

// Turns each annotated game into a GameRecord, gathers the records in a Summary and prints them as
// a table or as JSON. Summary::add formats a game's rows once, for both outputs, and appends them
// to two spools; only the players' totals stay as numbers. The write methods put a heading before
// a spool, copy it through and finish with the totals. Text from the games passes through
// code_points, so that column widths count code points and JSON strings hold no raw control
// characters. write_whole stands apart and replaces a file by renaming a finished temporary.
std::vector<std::string> code_points(std::string_view text) {
  std::vector<std::string> points;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length, and 0 marks a byte that cannot start a sequence.
    // For 0xC3 0xA9, 0xC3 >> 5 is 6, so two bytes are taken.
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Two-byte forms led by 0xC0 or 0xC1 are refused, as they would encode plain ASCII. The length
    // test comes before the loop, so a sequence cut off by the end of the text is never read past
    // it.
    bool valid = length > 0 && i + length <= text.size() && !(length == 2 && c < 0xC2);
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!valid) {
      points.push_back("\xEF\xBF\xBD");
      // Only one byte is skipped, so a good character right after a bad byte is still found.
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
  // Works on code points so that a cut never splits a UTF-8 sequence. The width must be at least
  // 3: at width 8, a text of 10 points becomes its first 5 and three dots.
  std::vector<std::string> points = code_points(text);
  if (points.size() > width) {
    points.resize(width - 3);
    points.insert(points.end(), 3, ".");
  }
  std::string out;
  for (const std::string& p : points) out += p;
  return out + std::string(width - points.size(), ' ');
}

// Quotes and backslashes are the only characters left to escape, since code_points has already
// replaced the control characters.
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

// Gives members without braces, so that callers can put the name before them in the same object.
std::string json_figures(const PlayerFigures& f) {
  char text[160];
  std::snprintf(text, sizeof text,
                "\"moves\": %d, \"inaccuracies\": %d, \"mistakes\": %d, \"blunders\": %d, "
                "\"average_centipawn_loss\": %.1f, \"accuracy\": %.1f",
                f.moves, f.inaccuracies, f.mistakes, f.blunders, f.average_centipawn_loss(), f.accuracy());
  return text;
}

// Adds counts and raw sums rather than averages: a mean of two games' averages would weigh a
// 10-move game as heavily as a 60-move one.
void add_figures(PlayerFigures& total, const PlayerFigures& f) {
  total.moves += f.moves;
  total.inaccuracies += f.inaccuracies;
  total.mistakes += f.mistakes;
  total.blunders += f.blunders;
  total.centipawn_loss += f.centipawn_loss;
  total.accuracy_sum += f.accuracy_sum;
}

// Copies what the stream holds, from its start, to `out`, and leaves it ready for more.
void copy_all(std::iostream& from, std::ostream& out) {
  from.flush();
  from.seekg(0);
  // Copying nothing would set `out`'s failbit.
  if (from.peek() != std::char_traits<char>::eof()) out << from.rdbuf();
  // Peeking at an empty stream sets its end-of-file bit, and a stream in that state refuses
  // further output.
  from.clear();
  // A file stream has one position for reading and writing, so without this step the next row
  // could land in the wrong place.
  from.seekp(0, std::ios::end);
}

// Shared by the rows and both headings, which keeps the columns in line.
constexpr size_t NAME_WIDTH = 25;

}  // namespace

// A tag that is absent or empty becomes "?", so players without a name share one total in Summary.
GameRecord game_record(size_t number, const PgnGame& game, const GameAnalysis& analysis) {
  const auto tag = [&](const char* name) {
    const std::string* value = game.tag(name);
    return value && !value->empty() ? *value : std::string("?");
  };
  // The values follow the order of GameRecord's fields. The names are placed White first, which
  // relies on WHITE and BLACK being the indexes 0 and 1.
  GameRecord record{number, tag("Event"), tag("Site"), tag("Date"), tag("Round"), game.result,
                    {tag("White"), tag("Black")}, !game.error, int(game.moves.moves.size()), {}};
  record.players[WHITE] = analysis.players[WHITE];
  record.players[BLACK] = analysis.players[BLACK];
  return record;
}

// Each spool falls back to memory by itself, when there is no folder or when its own file does not
// open.
Summary::Summary(std::string analyst) : analyst_(std::move(analyst)) {
  std::error_code error;
  folder_ = platform::make_private_folder("kelvarin-summary-", error);
  const auto spool = [&](const char* name) -> std::unique_ptr<std::iostream> {
    if (!folder_.empty()) {
      auto file = std::make_unique<std::fstream>(
          folder_ / name, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
      if (*file) return file;
    }
    return std::make_unique<std::stringstream>();
  };
  table_rows_ = spool("table");
  json_games_ = spool("json");
}

// The streams are closed before their folder is removed. A failure to remove it is dropped, as a
// destructor has no way to report it.
Summary::~Summary() {
  table_rows_.reset();
  json_games_.reset();
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

void Summary::add(const GameRecord& game) {
  char number[24];
  std::snprintf(number, sizeof number, "%4zu ", game.number);
  *table_rows_ << number + cell(game.names[WHITE], NAME_WIDTH) + " White  " + cell(game.result, 8) +
                      figure_columns(game.players[WHITE]) + (game.complete ? "" : "  read in part") + "\n" +
                      "     " + cell(game.names[BLACK], NAME_WIDTH) + " Black  " + cell("", 8) +
                      figure_columns(game.players[BLACK]) + "\n";
  *json_games_ << std::string(games_ ? "," : "") + "\n    {\"number\": " + std::to_string(game.number) +
                      ", \"event\": " + json_string(game.event) + ", \"site\": " + json_string(game.site) +
                      ", \"date\": " + json_string(game.date) + ", \"round\": " + json_string(game.round) +
                      ", \"result\": " + json_string(game.result) + ", \"plies\": " + std::to_string(game.plies) +
                      ", \"complete\": " + (game.complete ? "true" : "false") + ",\n     \"white\": {\"name\": " +
                      json_string(game.names[WHITE]) + ", " + json_figures(game.players[WHITE]) +
                      "},\n     \"black\": {\"name\": " + json_string(game.names[BLACK]) + ", " +
                      json_figures(game.players[BLACK]) + "}}";
  // Raised only after the JSON row is built, since that row reads games_ to leave out the comma
  // before the first game.
  ++games_;
  for (Color c : {WHITE, BLACK}) {
    // For a new name, totals_.size() is the index its entry is about to take; for a known name,
    // emplace changes nothing and gives the old index. Figures are added for both colours even in
    // self-play, so 40 moves a side count as one game and 80 moves.
    const auto [it, added] = place_.emplace(game.names[c], totals_.size());
    if (added) totals_.push_back({game.names[c], 0, {}});
    PlayerTotal& total = totals_[it->second];
    // One who played both sides, as an engine in self-play, played one game.
    if (c == WHITE || game.names[BLACK] != game.names[WHITE]) ++total.games;
    add_figures(total.figures, game.players[c]);
  }
}

// A failed write leaves its mark on the stream, so it still shows after later calls to add, until
// copy_all clears the state.
bool Summary::whole() const { return !table_rows_->fail() && !json_games_->fail(); }

void Summary::write_table(std::ostream& out) {
  out << analyst_ << ": " << games_ << (games_ == 1 ? " game" : " games") << ".\n";
  if (games_ == 0) return;
  out << "\nGame " << cell("Player", NAME_WIDTH) << " Colour Result    ?!    ?   ??  ACPL  Accuracy\n";
  copy_all(*table_rows_, out);
  out << "\n" << cell("Player", NAME_WIDTH) << " Games  Moves    ?!    ?   ??  ACPL  Accuracy\n";
  for (const PlayerTotal& total : totals_) {
    char counts[32];
    std::snprintf(counts, sizeof counts, " %5d  %5d ", total.games, total.figures.moves);
    out << cell(total.name, NAME_WIDTH) << counts << figure_columns(total.figures) << "\n";
  }
}

// The separators depend on the counts, so that with no games both arrays close at once as [] and
// the object stays valid.
void Summary::write_json(std::ostream& out) {
  out << "{\n  \"analyst\": " << json_string(analyst_) << ",\n  \"games\": [";
  copy_all(*json_games_, out);
  out << (games_ ? "\n  " : "") << "],\n  \"players\": [";
  for (size_t i = 0; i < totals_.size(); ++i)
    out << (i ? "," : "") << "\n    {\"name\": " << json_string(totals_[i].name) << ", \"games\": " << totals_[i].games
        << ", " << json_figures(totals_[i].figures) << "}";
  out << (totals_.empty() ? "" : "\n  ") << "]\n}\n";
}

std::string summary_table(const std::vector<GameRecord>& games, const std::string& analyst) {
  Summary summary(analyst);
  for (const GameRecord& game : games) summary.add(game);
  std::ostringstream text;
  summary.write_table(text);
  return text.str();
}

std::string summary_json(const std::vector<GameRecord>& games, const std::string& analyst) {
  Summary summary(analyst);
  for (const GameRecord& game : games) summary.add(game);
  std::ostringstream text;
  summary.write_json(text);
  return text.str();
}

std::optional<std::string> write_whole(const std::string& path, const std::string& text) {
  return write_whole(path, [&](std::ostream& out) { out << text; });
}

// The temporary lies in the same folder as the target, hence on the same file system, which rename
// needs. The process id keeps two processes writing the same path from sharing one temporary.
std::optional<std::string> write_whole(const std::string& path, const std::function<void(std::ostream&)>& write) {
  const std::string temporary = path + ".part" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write '" + path + "': " + std::strerror(errno);
    write(out);
    // Closing flushes the last buffered bytes, so a full disk may show only now; the check has to
    // follow it.
    out.close();
    if (!out) {
      // Saved first, because std::remove may overwrite errno.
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
