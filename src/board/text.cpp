// The Board as text: FEN reading and writing, the diagram, square and move text.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>

#include "board/board.h"

namespace {

// Counters far outside any real game are clamped so that counting on from
// them can never overflow.
constexpr int32_t MAX_COUNTER = 1000000;

bool is_space(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads an optionally signed decimal after white space; false when none is there.
bool read_counter(const std::string& text, size_t& pos, int32_t& value) {
  while (pos < text.size() && is_space(text[pos])) ++pos;
  const char* first = text.data() + pos;
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  long long parsed;
  auto [end, error] = std::from_chars(first, last, parsed);
  if (error == std::errc::result_out_of_range) {
    parsed = *first == '-' ? -MAX_COUNTER : MAX_COUNTER;
  } else if (error != std::errc()) {
    return false;
  }
  pos = end - text.data();
  value = int32_t(std::clamp<long long>(parsed, -MAX_COUNTER, MAX_COUNTER));
  return true;
}

// Standard chess castles only with king and rooks on their starting squares.
constexpr Square STANDARD_KING_HOME = E1;
constexpr Square STANDARD_ROOK_HOME[2] = {H1, A1};

// Colour c's rooks on one wing of its king, where both stand on its back rank.
Bitboard wing_rooks(const Board& b, Color c, int wing) {
  const Square king = b.king_sq[c];
  const Bitboard back_rank = rank_bb(rank_of(relative_square(c, A1)));
  if (!(pieces(b, c, KING) & back_rank & bit(king))) return 0;
  const Bitboard below = bit(king) - 1;
  return pieces(b, c, ROOK) & back_rank & (wing == KING_SIDE ? ~below & ~bit(king) : below);
}

// The outermost rook on a wing, which K and Q name; NO_SQUARE for none.
Square outermost_rook(const Board& b, Color c, int wing) {
  const Bitboard rooks = wing_rooks(b, c, wing);
  return !rooks ? NO_SQUARE : wing == KING_SIDE ? msb(rooks) : lsb(rooks);
}

// Gives colour c the right that a castling letter, upper case, names: K and Q
// the outermost rook on that wing, a file letter the rook on that file. The
// right is dropped when that rook or the king is not there, or, in standard
// chess, not on its starting square, or when the wing has a right already.
void add_named_right(Board& b, Color c, int letter, bool chess960) {
  Square rook = NO_SQUARE;
  if (letter == 'K' || letter == 'Q') {
    rook = outermost_rook(b, c, letter == 'K' ? KING_SIDE : QUEEN_SIDE);
  } else if (letter >= 'A' && letter <= 'H') {
    const Square named = relative_square(c, make_square(letter - 'A', 0));
    if ((wing_rooks(b, c, KING_SIDE) | wing_rooks(b, c, QUEEN_SIDE)) & bit(named)) rook = named;
  }
  if (rook == NO_SQUARE) return;
  const int wing = rook > b.king_sq[c] ? KING_SIDE : QUEEN_SIDE;
  if (b.st->crights & (1 << (2 * c + wing))) return;
  if (!chess960 && (b.king_sq[c] != relative_square(c, STANDARD_KING_HOME) ||
                    rook != relative_square(c, STANDARD_ROOK_HOME[wing])))
    return;
  add_castling_right(b, c, rook);
}

// An en-passant square stays only where the last move can have been a double
// push onto the square beyond it: both squares it passed are empty.
bool possible_ep_square(const Board& b, Square ep) {
  const Color pusher = b.turn ^ 1;
  const int forward = pusher == WHITE ? 8 : -8;
  if (rank_of(ep) != (pusher == WHITE ? 2 : 5)) return false;
  const Bitboard empty = ~(b.by_color[WHITE] | b.by_color[BLACK]);
  return (empty & bit(ep)) && (empty & bit(ep - forward)) && (pieces(b, pusher, PAWN) & bit(ep + forward));
}

// Pieces beyond the starting set must come from promoted pawns.
bool reachable_material(const Board& b, Color c) {
  constexpr int START_COUNT[5] = {8, 2, 2, 2, 1};
  int promoted = 0;
  for (PieceType t = KNIGHT; t <= QUEEN; ++t)
    promoted += std::max(0, popcount(pieces(b, c, t)) - START_COUNT[t]);
  const int pawns = popcount(pieces(b, c, PAWN));
  return popcount(b.by_color[c]) <= 16 && pawns + promoted <= START_COUNT[PAWN];
}

// A word of the FEN as a refusal quotes it: short, without control bytes.
std::string quoted(const std::string& word) {
  constexpr size_t ROOM = 16;
  std::string text = word.substr(0, ROOM);
  for (char& c : text)
    if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
  return "'" + text + (word.size() > ROOM ? "...'" : "'");
}

bool is_whole_number(const std::string& word) {
  const size_t digits = word.find_first_not_of("+-") == 1 ? 1 : 0;
  return word.size() > digits && word.find_first_not_of("0123456789", digits) == std::string::npos;
}

// What of the FEN's text is no part of a FEN, or nothing. Only the piece
// placement and the side to move must be there; the fields after them may
// be left out, as short FENs do.
std::string fen_text_problem(const std::string& text) {
  std::istringstream fields(text);
  std::string placement, side, castling, ep, halfmove, fullmove, extra;
  fields >> placement >> side >> castling >> ep >> halfmove >> fullmove >> extra;
  if (placement.empty()) return "the FEN is empty";
  int rank = 8, squares = 0;
  const auto rank_problem = [&] {
    return "rank " + std::to_string(rank) + " has " + std::to_string(squares) + " squares, not 8";
  };
  for (const char c : placement) {
    if (c == '/') {
      if (squares != 8) return rank_problem();
      if (--rank == 0) return std::string("the placement has more than 8 ranks");
      squares = 0;
    } else if (c >= '0' && c <= '9') {
      squares += c - '0';
    } else if (c != 0 && std::strchr("PNBRQKpnbrqk", c)) {
      ++squares;
    } else {
      return quoted(std::string(1, c)) + " in the placement is no piece and no count of squares";
    }
  }
  if (squares != 8) return rank_problem();
  if (rank != 1) return "the placement has " + std::to_string(9 - rank) + " ranks, not 8";
  if (side.empty()) return "the side to move is missing";
  if (side != "w" && side != "b") return "the side to move is " + quoted(side) + ", not w or b";
  if (!castling.empty() && castling != "-" &&
      castling.find_first_not_of("KQkqABCDEFGHabcdefgh") != std::string::npos)
    return "the castling rights " + quoted(castling) + " are not understood";
  if (!ep.empty() && ep != "-" && !(ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h' && ep[1] >= '1' && ep[1] <= '8'))
    return "the en-passant square " + quoted(ep) + " is not understood";
  if (!halfmove.empty() && !is_whole_number(halfmove)) return "the halfmove clock " + quoted(halfmove) + " is no number";
  if (!fullmove.empty() && !is_whole_number(fullmove)) return "the move number " + quoted(fullmove) + " is no number";
  if (!extra.empty()) return "the FEN goes on after its move number, with " + quoted(extra);
  return {};
}

}  // namespace

void set_fen(Board& b, const std::string& text, bool chess960) {
  clear(b);
  b.chess960 = chess960;
  GameState* st = b.st;
  size_t pos = 0;
  auto next = [&]() -> int { return pos < text.size() ? static_cast<unsigned char>(text[pos++]) : EOF; };

  int square = A8;
  for (int c = next(); c != EOF && !is_space(c); c = next()) {
    if (c >= '1' && c <= '8') {
      square += c - '0';
    } else if (c == '/') {
      square -= 16;
    } else {
      const Color color = std::isupper(c) ? WHITE : BLACK;
      const char* letter = std::strchr(piece_letters[color], c);
      if (c != 0 && letter && square >= 0 && square < 64 && b.piece_on[square] == NO_PIECE) {
        const PieceType type = PieceType(letter - piece_letters[color]);
        add_piece(b, color, type, square, true);
        if (type == KING) b.king_sq[color] = square;
      }
      ++square;
    }
  }

  if (next() != 'w') {
    b.turn = BLACK;
    st->key ^= turn_key;
    st->pawn_key ^= turn_key;
  }
  next();

  for (int c = next(); c != EOF && !is_space(c); c = next())
    add_named_right(b, std::isupper(c) ? WHITE : BLACK, std::toupper(c), chess960);

  const int file = next();
  if (file >= 'a' && file <= 'h') {
    const int rank = next();
    if (rank >= '1' && rank <= '8') {
      const Square ep = make_square(file - 'a', rank - '1');
      if (possible_ep_square(b, ep)) st->ep_square = ep;
    }
  }

  if (read_counter(text, pos, st->rule50)) read_counter(text, pos, b.move_number);
  st->rule50 = std::max(st->rule50, 0);
  b.move_number = std::max(b.move_number, 1);

  const Color us = b.turn, them = us ^ 1;
  st->pinned = hidden_checkers(b, true, us);
  st->dcheckers = hidden_checkers(b, false, us);
  calc_attacks(b, us);
  st->attacked = calc_attacks(b, them);
  st->checkers = st->attacked & bit(b.king_sq[us]) ? calc_checkers(b, us) : 0;
}

const char* position_problem(const Board& b) {
  if (popcount(pieces(b, WHITE, KING)) != 1 || popcount(pieces(b, BLACK, KING)) != 1)
    return "each side needs exactly one king";
  if (b.by_type[PAWN] & (rank_bb(0) | rank_bb(7))) return "a pawn stands on the first or last rank";
  if (!reachable_material(b, WHITE) || !reachable_material(b, BLACK)) return "more pieces than a game can have";
  // Kings side by side would let either one be taken.
  if (calc_checkers(b, b.turn ^ 1) || (king_attacks[b.king_sq[WHITE]] & pieces(b, BLACK, KING)))
    return "the side not to move is in check";
  return nullptr;
}

std::string set_playable_fen(Board& b, Board& scratch, const std::string& text, bool chess960) {
  if (std::string problem = fen_text_problem(text); !problem.empty()) return problem;
  set_fen(scratch, text, chess960);
  if (const char* problem = position_problem(scratch)) return problem;
  copy_position(b, scratch);
  return {};
}

std::string get_fen(const Board& b) {
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const Square s = make_square(file, rank);
      if (b.piece_on[s] == NO_PIECE) {
        ++empty;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += piece_letters[color_on(b, s)][b.piece_on[s]];
    }
    if (empty) fen += char('0' + empty);
    if (rank > 0) fen += '/';
  }
  fen += b.turn == WHITE ? " w " : " b ";
  // K and Q where they name the castling rook, its file where a rook stands outside it.
  const int rights = b.st->crights;
  for (int index = 0; index < 4; ++index) {
    if (!(rights & (1 << index))) continue;
    const Color c = index / 2;
    const int wing = index % 2;
    const Square rook = b.castlings[index].rook_from;
    const char letter = rook == outermost_rook(b, c, wing) ? "KQ"[wing] : char('A' + file_of(rook));
    fen += c == WHITE ? letter : char(std::tolower(letter));
  }
  if (!rights) fen += '-';
  fen += ' ';
  fen += b.st->ep_square > 63 ? "-" : square_to_text(b.st->ep_square);
  fen += ' ' + std::to_string(b.st->rule50) + ' ' + std::to_string(b.move_number);
  return fen;
}

std::ostream& print_board(std::ostream& out, const Board& b) {
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) {
      const Square s = make_square(file, rank);
      char c = s == b.st->ep_square ? '*' : '.';
      if (b.piece_on[s] != NO_PIECE) c = piece_letters[color_on(b, s)][b.piece_on[s]];
      out << ' ' << c;
    }
    out << std::endl;
  }
  return out << get_fen(b) << std::endl;
}

std::string square_to_text(Square s) {
  return {char('a' + file_of(s)), char('1' + rank_of(s))};
}

std::string move_to_text(const Board& b, Move m) {
  const Square to = move_kind(m) == CASTLING && b.chess960 ? castling_of(b, m).rook_from : move_to(m);
  std::string text = square_to_text(move_from(m)) + square_to_text(to);
  if (move_kind(m) == PROMOTION) text += piece_letters[BLACK][promotion_type(m)];
  return text;
}
