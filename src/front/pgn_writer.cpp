// PGN writing: tags, then the movetext filled into lines word by word.
#include "front/pgn_writer.h"

#include <algorithm>
#include <sstream>

namespace {

// Fills words into lines of at most PGN_LINE_LENGTH characters. The last
// word waits until the next arrives, so that a closing parenthesis can join it.
class Lines {
 public:
  void add(const std::string& word) {
    // A line that began with '%' would be an escape line and skipped by readers.
    if (!pending_.empty() && word.starts_with('%')) {
      pending_ += ' ' + word;
      return;
    }
    place();
    pending_ = opening_ + word;
    opening_.clear();
  }
  // Joins the next word without a space, as "(" does.
  void open(const std::string& text) { opening_ += text; }
  // Joins the last word without a space, as ")" does.
  void close(const std::string& text) {
    if (!opening_.empty()) add("");
    pending_ += text;
  }
  std::string finish() {
    place();
    break_line();
    return std::move(text_);
  }

 private:
  void place() {
    if (pending_.empty()) return;
    if (!line_.empty() && line_.size() + 1 + pending_.size() > PGN_LINE_LENGTH) break_line();
    line_ += (line_.empty() ? "" : " ") + pending_;
    pending_.clear();
  }
  void break_line() {
    if (line_.empty()) return;
    text_ += line_ + '\n';
    line_.clear();
  }

  std::string text_, line_, pending_, opening_;
};

// A comment in braces, its first and last words joined to them so that no
// line begins or ends inside the braces with nothing. A comment cannot hold
// a closing brace: text that does is written as several comments, each
// ending where it had one. (Debian's pgn-extract refuses `;` comments.)
void add_comment(Lines& lines, const std::string& comment) {
  const size_t brace = comment.find('}');
  std::istringstream words(comment.substr(0, brace));
  std::string word, last = "{";
  while (words >> word) {
    if (last == "{")
      last += ' ' + word;
    else {
      lines.add(last);
      last = word;
    }
  }
  lines.add(last + " }");
  if (brace != std::string::npos) add_comment(lines, comment.substr(brace + 1));
}

// Half-moves counted from White's first move of the game: 0 is "1.", 1 "1...".
int first_half_move(const PgnGame& game) {
  if (game.start_fen.empty()) return 0;
  std::istringstream fields(game.start_fen);
  std::string placement, turn, castling, ep;
  int rule50 = 0, number = 1;
  fields >> placement >> turn >> castling >> ep >> rule50 >> number;
  return 2 * (std::max(number, 1) - 1) + (turn == "b");
}

void add_line(Lines& lines, const PgnLine& line, int half_move) {
  for (const std::string& comment : line.comments) add_comment(lines, comment);
  bool number_needed = true;
  for (const PgnMove& move : line.moves) {
    const std::string number = std::to_string(half_move / 2 + 1);
    if (half_move % 2 == 0)
      lines.add(number + ". " + move.san);
    else
      lines.add(number_needed ? number + "... " + move.san : move.san);
    for (int nag : move.nags) lines.add("$" + std::to_string(nag));
    number_needed = false;
    for (const PgnNote& note : move.notes) {
      number_needed = true;
      if (!note.variation) {
        add_comment(lines, note.comment);
        continue;
      }
      lines.open("(");
      add_line(lines, *note.variation, half_move);
      lines.close(")");
    }
    ++half_move;
  }
}

std::string tag_line(const std::string& name, const std::string& value) {
  std::string escaped;
  for (char c : value) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "[" + name + " \"" + escaped + "\"]\n";
}

constexpr std::pair<const char*, const char*> ROSTER[] = {
    {"Event", "?"}, {"Site", "?"}, {"Date", "????.??.??"}, {"Round", "?"}, {"White", "?"}, {"Black", "?"}, {"Result", "*"},
};

}  // namespace

std::string pgn_text(const PgnGame& game) {
  std::string text;
  for (const auto& [name, missing] : ROSTER) {
    const std::string* value = game.tag(name);
    text += tag_line(name, value ? *value : std::string(name) == "Result" ? game.result : missing);
  }
  for (const PgnTag& tag : game.tags) {
    const bool in_roster = std::any_of(std::begin(ROSTER), std::end(ROSTER),
                                       [&](const auto& roster) { return tag.name == roster.first; });
    if (!in_roster) text += tag_line(tag.name, tag.value);
  }
  text += '\n';
  Lines lines;
  add_line(lines, game.moves, first_half_move(game));
  if (game.error) {
    add_comment(lines, "Read no further than line " + std::to_string(game.error->line) + ": " + game.error->text);
    if (!game.unread.empty()) add_comment(lines, game.unread);
  }
  lines.add(game.result);
  return text + lines.finish() + '\n';
}
