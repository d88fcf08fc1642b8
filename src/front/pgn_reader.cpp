// PGN reading: a lexer over the input's lines, and a reader that plays each
// move on a Board, so that the engine's move generator decides what is legal.
#include "front/pgn_reader.h"

#include <algorithm>
#include <array>
#include <span>

#include "front/words.h"
#include "movegen/movegen.h"
#include "movegen/san.h"

namespace {

enum class TokenKind { END, TAG_OPEN, TAG_CLOSE, STRING, SYMBOL, PERIOD, LEFT_PAREN, RIGHT_PAREN, COMMENT, NAG, SUFFIX, OTHER };

// Control bytes count as white space: old files end with a DOS end-of-file byte.
bool is_space(int c) { return c >= 0 && c <= ' '; }

bool is_symbol_char(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::string_view("_+#=:-/").find(char(c)) != std::string_view::npos);
}

bool all_digits(const std::string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A comment's words with one space between them: line breaks inside a
// comment are the writer's, not the player's.
std::string collapse_spaces(const std::string& text) {
  std::string result;
  bool gap = false;
  for (char c : text) {
    if (is_space(static_cast<unsigned char>(c))) {
      gap = !result.empty();
      continue;
    }
    if (gap) result += ' ';
    gap = false;
    result += c;
  }
  return result;
}

// The traditional suffix annotations and the NAGs they stand for.
constexpr std::array<std::pair<std::string_view, int>, 6> SUFFIX_NAGS = {
    {{"!", 1}, {"?", 2}, {"!!", 3}, {"??", 4}, {"!?", 5}, {"?!", 6}}};

constexpr int MAX_NAG = 255;
constexpr size_t SHOWN_TOKEN_LENGTH = 24;

// "move 12... Qxd5": the move's number and the text that stands for it.
std::string move_name(const Board& b, const std::string& text) {
  return "move " + std::to_string(b.move_number) + (b.turn == WHITE ? ". " : "... ") + shown(text, SHOWN_TOKEN_LENGTH);
}

// The Variant tag's names of Chess960, and of plain chess, in lower case.
constexpr std::string_view CHESS960_NAMES[] = {"chess960", "chess 960", "fischerandom", "fischer random", "960"};
constexpr std::string_view CHESS_NAMES[] = {"", "chess", "standard", "normal", "from position"};

bool named_in(const std::string& value, std::span<const std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view name) { return equal_ignoring_case(value, name); });
}

}  // namespace

struct PgnReader::Token {
  TokenKind kind = TokenKind::END;
  std::string text;  // a symbol, suffix or other character; a string's or comment's contents
  size_t begin = 0, end = 0;  // offsets in the input, as the lexer counts them
  int line = 0;
  bool closed = true;  // false for a string or brace comment that the line or the input cut short
};

// Splits the input into tokens, keeping the text of the game being read so
// that what cannot be understood can be kept as it was.
class PgnReader::Lexer {
 public:
  explicit Lexer(std::istream& in) : in_(in) {}

  const Token& peek() {
    if (!peeked_) peeked_ = lex();
    return *peeked_;
  }
  Token take() {
    peek();
    Token token = std::move(*peeked_);
    peeked_.reset();
    return token;
  }
  // The input between two offsets of the current game, as read.
  std::string text(size_t begin, size_t end) const { return buffer_.substr(begin - base_, end - begin); }
  // Drops the text before the next token, where a game starts.
  void forget_read() {
    const size_t keep_from = peek().begin;
    buffer_.erase(0, keep_from - base_);
    base_ = keep_from;
  }

 private:
  // Appends the next line; false at the end of the input. An escape line
  // (`%` first) is read as an empty one, so that line numbers stay right.
  bool fill() {
    std::string line;
    if (!std::getline(in_, line)) return false;
    if (first_line_ && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    first_line_ = false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with('%')) line.clear();
    buffer_ += line;
    buffer_ += '\n';
    return true;
  }
  int peek_char() {
    if (pos_ - base_ == buffer_.size() && !fill()) return EOF;
    return static_cast<unsigned char>(buffer_[pos_ - base_]);
  }
  int get() {
    const int c = peek_char();
    if (c == EOF) return c;
    ++pos_;
    if (c == '\n') ++line_;
    return c;
  }

  Token lex() {
    while (is_space(peek_char())) get();
    Token t;
    t.begin = pos_;
    t.line = line_;
    const int c = get();
    switch (c) {
      case EOF: t.kind = TokenKind::END; break;
      case '[': t.kind = TokenKind::TAG_OPEN; break;
      case ']': t.kind = TokenKind::TAG_CLOSE; break;
      case '(': t.kind = TokenKind::LEFT_PAREN; break;
      case ')': t.kind = TokenKind::RIGHT_PAREN; break;
      case '.': t.kind = TokenKind::PERIOD; break;
      case '*':
        t.kind = TokenKind::SYMBOL;
        t.text = "*";
        break;
      case '"': lex_string(t); break;
      case '{':
        t.kind = TokenKind::COMMENT;
        t.closed = false;
        for (int d = get(); d != EOF && !(t.closed = d == '}'); d = get()) t.text += char(d);
        break;
      case ';':
        t.kind = TokenKind::COMMENT;
        for (int d = get(); d != EOF && d != '\n'; d = get()) t.text += char(d);
        break;
      case '$':
        t.kind = TokenKind::NAG;
        while (peek_char() >= '0' && peek_char() <= '9') t.text += char(get());
        if (t.text.empty()) t = Token{TokenKind::OTHER, "$", t.begin, 0, t.line};
        break;
      case '!':
      case '?':
        t.kind = TokenKind::SUFFIX;
        t.text = char(c);
        while (peek_char() == '!' || peek_char() == '?') t.text += char(get());
        break;
      default:
        t.kind = is_symbol_char(c) ? TokenKind::SYMBOL : TokenKind::OTHER;
        t.text = char(c);
        while (t.kind == TokenKind::SYMBOL && is_symbol_char(peek_char())) t.text += char(get());
    }
    t.end = pos_;
    return t;
  }

  // A tag's value: `\"` and `\\` stand for the characters; it ends with its line.
  void lex_string(Token& t) {
    t.kind = TokenKind::STRING;
    t.closed = false;
    for (int d = get(); d != EOF && d != '\n'; d = get()) {
      if (d == '"') {
        t.closed = true;
        return;
      }
      if (d == '\\' && (peek_char() == '"' || peek_char() == '\\')) d = get();
      t.text += char(d);
    }
  }

  std::istream& in_;
  std::string buffer_;  // the input from offset base_ on
  size_t base_ = 0;
  size_t pos_ = 0;  // the offset of the next character
  int line_ = 1;
  bool first_line_ = true;
  std::optional<Token> peeked_;
};

PgnReader::PgnReader(std::istream& in)
    : lexer_(std::make_unique<Lexer>(in)), board_(std::make_unique<Board>()), scratch_(std::make_unique<Board>()) {}

PgnReader::~PgnReader() = default;

bool is_result(const std::string& word) { return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*"; }

const std::string* PgnGame::tag(const std::string& name) const {
  const auto found = std::find_if(tags.begin(), tags.end(), [&](const PgnTag& t) { return t.name == name; });
  return found == tags.end() ? nullptr : &found->value;
}

std::string game_label(const PgnGame& game) {
  std::string tags;
  for (const char* name : {"Event", "White", "Black"})
    if (const std::string* value = game.tag(name))
      tags += (tags.empty() ? "" : ", ") + std::string(name) + " \"" + shown(*value, 40) + "\"";
  return "game " + std::to_string(game.number) + (tags.empty() ? "" : " (" + tags + ")");
}

std::string error_message(const PgnGame& game) {
  if (!game.error) return game_label(game);
  return game_label(game) + ", line " + std::to_string(game.error->line) + ": " + game.error->text;
}

std::optional<PgnGame> PgnReader::next() {
  if (lexer_->peek().kind == TokenKind::END) return std::nullopt;
  lexer_->forget_read();
  PgnGame game;
  game.number = ++games_;
  number_begin_ = std::string::npos;
  error_depth_ = 0;
  broken_tag_line_ = 0;
  read_tags(game);
  if (!set_up(game) || !read_line(game, game.moves, 0)) skip_to_result(game, error_depth_);
  // A broken tag is told only where the moves were read to their end.
  if (!game.error && broken_tag_line_) game.error = PgnError{broken_tag_line_, "a tag pair that cannot be read"};
  const Token& last = lexer_->peek();
  if (last.kind == TokenKind::SYMBOL && is_result(last.text)) {
    game.result = lexer_->take().text;
  } else {
    const std::string* tagged = game.tag("Result");
    game.result = tagged && is_result(*tagged) ? *tagged : "*";
  }
  return game;
}

void PgnReader::read_tags(PgnGame& game) {
  while (lexer_->peek().kind == TokenKind::TAG_OPEN) {
    const Token open = lexer_->take();
    Token name = lexer_->take();
    Token value = name.kind == TokenKind::SYMBOL ? lexer_->take() : Token{};
    const bool whole = name.kind == TokenKind::SYMBOL && value.kind == TokenKind::STRING && value.closed &&
                       lexer_->peek().kind == TokenKind::TAG_CLOSE;
    if (whole) {
      lexer_->take();
      game.tags.push_back({std::move(name.text), std::move(value.text)});
      continue;
    }
    if (!broken_tag_line_) broken_tag_line_ = open.line;
    // The rest of the broken tag's line goes with it.
    while (lexer_->peek().kind != TokenKind::END && lexer_->peek().kind != TokenKind::TAG_OPEN &&
           lexer_->peek().line == open.line)
      if (lexer_->take().kind == TokenKind::TAG_CLOSE) break;
  }
}

bool PgnReader::set_up(PgnGame& game) {
  const std::string* variant = game.tag("Variant");
  game.chess960 = variant && named_in(*variant, CHESS960_NAMES);
  if (variant && !game.chess960 && !named_in(*variant, CHESS_NAMES)) {
    fail(game, lexer_->peek(), lexer_->peek().begin, "the variant \"" + shown(*variant, 40) + "\" is not chess");
    return false;
  }
  const std::string* fen = game.tag("FEN");
  if (!fen) {
    set_fen(*board_, START_FEN, game.chess960);
    return true;
  }
  if (const std::string problem = set_playable_fen(*board_, *scratch_, *fen, game.chess960); !problem.empty()) {
    fail(game, lexer_->peek(), lexer_->peek().begin, "the FEN tag's position cannot be played: " + problem);
    return false;
  }
  game.start_fen = get_fen(*board_);
  return true;
}

bool PgnReader::read_line(PgnGame& game, PgnLine& line, int depth) {
  int played = 0;
  // Unread text starts at the move number before the move that stopped the reading.
  auto stop = [&](const Token& t, const std::string& text) {
    fail(game, t, number_begin_ != std::string::npos ? number_begin_ : t.begin, text);
    error_depth_ = depth;
    return false;
  };
  for (;;) {
    const Token& t = lexer_->peek();
    switch (t.kind) {
      case TokenKind::COMMENT: {
        const Token comment = lexer_->take();
        number_begin_ = std::string::npos;
        std::string text = collapse_spaces(comment.text);
        if (line.moves.empty())
          line.comments.push_back(std::move(text));
        else
          line.moves.back().notes.push_back({std::move(text), std::nullopt});
        if (!comment.closed)
          return stop(lexer_->peek(), "the comment from line " + std::to_string(comment.line) + " is not closed");
        break;
      }
      case TokenKind::NAG:
      case TokenKind::SUFFIX: {
        int nag = -1;
        if (t.kind == TokenKind::NAG) {
          int64_t value;
          if (parse_int(t.text, value) && value <= MAX_NAG) nag = int(value);
        } else {
          for (const auto& [suffix, value] : SUFFIX_NAGS)
            if (t.text == suffix) nag = value;
        }
        if (nag < 0) return stop(t, "the annotation '" + shown(t.text, SHOWN_TOKEN_LENGTH) + "' cannot be read");
        if (line.moves.empty()) return stop(t, "an annotation before any move");
        line.moves.back().nags.push_back(nag);
        lexer_->take();
        break;
      }
      case TokenKind::PERIOD: lexer_->take(); break;
      case TokenKind::SYMBOL: {
        if (all_digits(t.text)) {
          number_begin_ = lexer_->take().begin;
          break;
        }
        if (is_result(t.text)) {
          if (depth == 0) return true;
          stop(t, "a variation is not closed before the result");
          error_depth_ = 0;  // the result still ends the game
          return false;
        }
        const SanReading reading = move_from_san(*board_, t.text);
        if (reading.problem != SanProblem::NONE)
          return stop(t, move_name(*board_, t.text) + " " + san_problem_text(reading.problem));
        if (depth == 0) trim_history(*board_);
        if (board_->st == &board_->states[STATE_STACK_SIZE - 1])
          return stop(t, move_name(*board_, t.text) + " lies too deep in its variations");
        line.moves.push_back({reading.move, move_to_san(*board_, reading.move), {}, {}});
        play(*board_, reading.move);
        ++played;
        lexer_->take();
        number_begin_ = std::string::npos;
        break;
      }
      case TokenKind::LEFT_PAREN: {
        if (line.moves.empty()) return stop(t, "a variation before any move");
        lexer_->take();
        number_begin_ = std::string::npos;
        undo(*board_);
        PgnLine variation;
        const bool closed = read_line(game, variation, depth + 1);
        // A variation cut short keeps what was read of it; the rest is unread text.
        line.moves.back().notes.push_back({"", std::move(variation)});
        if (!closed) return false;
        play(*board_, line.moves.back().move);
        break;
      }
      case TokenKind::RIGHT_PAREN:
        if (depth == 0) return stop(t, "a ')' that closes no variation");
        lexer_->take();
        number_begin_ = std::string::npos;
        for (; played > 0; --played) undo(*board_);
        return true;
      case TokenKind::TAG_OPEN:
      case TokenKind::END: return depth == 0 || stop(t, "a variation is not closed at the end of the game");
      case TokenKind::STRING:
      case TokenKind::TAG_CLOSE:
      case TokenKind::OTHER: {
        const std::string text = t.kind == TokenKind::STRING ? "\"" + t.text + "\"" : t.kind == TokenKind::TAG_CLOSE ? "]" : t.text;
        return stop(t, "'" + shown(text, SHOWN_TOKEN_LENGTH) + "' cannot be read as movetext");
      }
    }
  }
}

void PgnReader::fail(PgnGame& game, const Token& token, size_t unread_from, const std::string& text) {
  if (!game.error) game.error = PgnError{token.line, text};
  unread_from_ = unread_from;
}

void PgnReader::skip_to_result(PgnGame& game, int depth) {
  size_t unread_end = unread_from_;
  for (;;) {
    const Token& t = lexer_->peek();
    if (t.kind == TokenKind::END || t.kind == TokenKind::TAG_OPEN) break;
    if (t.kind == TokenKind::SYMBOL && is_result(t.text) && depth <= 0) break;
    if (t.kind == TokenKind::LEFT_PAREN) ++depth;
    if (t.kind == TokenKind::RIGHT_PAREN) --depth;
    unread_end = lexer_->take().end;
  }
  if (unread_end > unread_from_) game.unread = lexer_->text(unread_from_, unread_end);
}
