// The lines of a root the tables cover: their order, their scores and the
// moves the distance-to-zero tables add where the search's line ends.
#include <cstdlib>
#include <utility>

#include "search/searcher.h"

namespace {

// How long the tables make a line: long enough for most wins of the 3- to
// 5-piece tables to reach mate. The first report of a line of this length
// may take the main thread some 15 ms; a report of the same line again
// reads what it found then.
constexpr int TABLE_LINE_PLIES = 80;
static_assert(TABLE_LINE_PLIES <= MAX_PLY);

}  // namespace

void Searcher::order_table_root() {
  const bool fifty_move_rule = shared.settings.syzygy_50_move_rule;
  const auto score = [&](const RootMove& rm) { return root_score(table_move(rm.move), fifty_move_rule); };
  // An insertion, as in sort_lines(): nothing is allocated during a search.
  for (size_t k = 1; k < root_moves.size(); ++k)
    for (size_t j = k; j > 0 && score(root_moves[j]) > score(root_moves[j - 1]); --j)
      std::swap(root_moves[j], root_moves[j - 1]);
  // Every move kept has the same result: a draw leaves the choice to the search.
  table_lines = shared.root_table->by_distance && !root_moves.empty() &&
                table_outcome(table_move(root_moves[0].move).result, fifty_move_rule) != TableOutcome::DRAW;
  restricted_root |= table_lines;
  if (!table_lines || !line_board) return;
  copy_position(*line_board, board);
  line_choices->clear();
}

int Searcher::table_line_score(Move m, int score) const {
  if (!shared.root_table || std::abs(score) >= MATE_RANGE) return score;
  const int tables = root_score(table_move(m), shared.settings.syzygy_50_move_rule);
  // Without the distances the tables say only that the move wins or loses:
  // a tablebase score the search found that agrees says how soon.
  const bool search_knows = std::abs(score) >= TB_RANGE && tables != 0 && (score > 0) == (tables > 0);
  return !shared.root_table->by_distance && search_knows ? score : tables;
}

void Searcher::extend_table_line(RootMove& rm) {
  if (!table_lines || !line_board || rm.line_length == 0) return;
  const TableResult result = table_move(rm.move).result;
  rm.line_length = extend_by_distance(*line_board, rm.line, rm.line_length, TABLE_LINE_PLIES, result, *line_choices);
}
