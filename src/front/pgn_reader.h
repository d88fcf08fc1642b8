// Reads PGN games one at a time from a stream: the export format and what
// real files hold besides, CR/LF line ends, a UTF-8 byte order mark, `%`
// escape lines, `;` comments, suffix annotations and missing results.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "board/board.h"
#include "front/pgn_game.h"

class PgnReader {
 public:
  explicit PgnReader(std::istream& in);
  ~PgnReader();
  PgnReader(const PgnReader&) = delete;
  PgnReader& operator=(const PgnReader&) = delete;

  // The next game, or nothing at the end of the input. A game that could not
  // be read to its end comes with its error: its moves stop at the first one
  // that is illegal or unreadable, and the rest of its movetext is kept as
  // its unread text. The game after it is read as usual.
  std::optional<PgnGame> next();

 private:
  class Lexer;
  struct Token;
  void read_tags(PgnGame& game);
  bool set_up(PgnGame& game);
  bool read_line(PgnGame& game, PgnLine& line, int depth);
  void fail(PgnGame& game, const Token& token, size_t unread_from, const std::string& text);
  void skip_to_result(PgnGame& game, int depth);

  std::unique_ptr<Lexer> lexer_;
  // The position the moves are played on, and where a FEN is checked first.
  std::unique_ptr<Board> board_, scratch_;
  int games_ = 0;
  // Where the move number before the next move began, or npos.
  size_t number_begin_ = 0;
  // Where the text that could not be read begins, and inside how many variations.
  size_t unread_from_ = 0;
  int error_depth_ = 0;
  int broken_tag_line_ = 0;  // the first tag that could not be read, or 0
};

// Whether the word ends a game's movetext: "1-0", "0-1", "1/2-1/2" or "*".
bool is_result(const std::string& word);
