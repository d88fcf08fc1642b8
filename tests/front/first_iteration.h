// What the protocol tests of a search stopped in its first iteration check.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "front/reply_lines.h"
#include "movegen/movegen.h"

// 99 legal moves for White, each with long chains of queen captures below
// it: with MultiPV 256 the first iteration takes hundreds of milliseconds.
inline constexpr const char* QUEENS_FEN = "qqqqkqqq/8/8/8/8/8/8/QQQQKQQQ w - - 0 1";
inline constexpr int QUEENS_MOVES = 99;
// Generous, for slow and sanitizer builds: the checks are on what is printed.
inline constexpr int ANSWER_TIMEOUT_MS = 60000;

// The first move of a line's pv, or "".
inline std::string first_pv_move(const std::string& line) {
  const size_t at = line.find(" pv ");
  if (at == std::string::npos) return "";
  std::istringstream words(line.substr(at + 4));
  std::string move;
  words >> move;
  return move;
}

// The move of a "bestmove" line.
inline std::string answer_move(const std::string& line) {
  std::istringstream words(line);
  std::string word, move;
  words >> word >> move;
  return move;
}

// Whether the text is a legal move of the QUEENS_FEN position.
inline bool is_queens_move(const std::string& text) {
  Board b;
  set_fen(b, QUEENS_FEN);
  Move list[MAX_MOVES];
  Move* const end = gen_moves(b, list);
  for (const Move* m = list; m != end; ++m)
    if (move_to_text(b, *m) == text) return true;
  return false;
}

// The reply to a search of every line of the QUEENS_FEN position that was
// ended in its first iteration: "bestmove" after an info line, fewer lines
// of depth 1 than moves and none deeper, and the move is that of the last
// line's pv where it has one (the move proven best so far), else a move of
// the position.
inline void expect_stopped_in_first_iteration(const std::vector<std::string>& lines) {
  ASSERT_GE(lines.size(), 2u);
  const std::string& answer = lines.back();
  ASSERT_TRUE(starts_with(answer, "bestmove ")) << answer;
  EXPECT_TRUE(is_queens_move(answer_move(answer))) << answer;
  const std::string& last = lines[lines.size() - 2];
  ASSERT_TRUE(starts_with(last, "info ")) << last;
  EXPECT_GT(field(last, "nodes"), 0) << last;
  EXPECT_LT(count_lines_starting(lines, "info depth 1 seldepth"), QUEENS_MOVES) << "the first iteration completed";
  EXPECT_FALSE(has_line_starting(lines, "info depth 2 ")) << "the first iteration completed";
  if (!first_pv_move(last).empty()) {
    // The best line when there is one: the move proven best so far.
    std::string best_line;
    for (const std::string& line : lines)
      if (field(line, "multipv") == 1) best_line = line;
    EXPECT_EQ(first_pv_move(best_line), answer_move(answer)) << best_line;
  }
}
