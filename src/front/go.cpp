// The "go" command: limits from its words, and the search started.
#include "front/go.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "front/busy_input.h"
#include "front/session.h"
#include "front/words.h"

namespace {

constexpr const char* GO_KEYWORDS[] = {"wtime",    "btime", "winc",     "binc", "movestogo",  "movetime",
                                       "depth",    "nodes", "mate",     "ponder", "infinite", "searchmoves"};

bool is_go_keyword(const std::string& word) {
  return std::find(std::begin(GO_KEYWORDS), std::end(GO_KEYWORDS), word) != std::end(GO_KEYWORDS);
}

}  // namespace

SearchLimits read_limits(const Board& b, std::istream& words) {
  SearchLimits limits;
  const bool white = b.turn == WHITE;
  bool clock_given = false;
  std::string word;
  bool reading_moves = false;  // after "searchmoves", until a word that is no move
  while (words >> word) {
    if (reading_moves) {
      if (const Move m = move_from_text(b, word)) {
        limits.searchmoves.push_back(m);
        continue;
      }
      reading_moves = false;
      if (!is_go_keyword(word)) {
        std::cout << "info string searchmoves: '" << shown(word) << "' is no legal move here" << std::endl;
        continue;
      }
    }
    if (word == (white ? "wtime" : "btime")) {
      clock_given = read_number(words, limits.time);
    } else if (word == (white ? "winc" : "binc")) {
      read_number(words, limits.inc);
    } else if (word == "movestogo") {
      read_number(words, limits.movestogo);
    } else if (word == "movetime") {
      read_number(words, limits.movetime);
    } else if (word == "depth") {
      read_number(words, limits.depth);
    } else if (word == "nodes") {
      read_number(words, limits.nodes);
    } else if (word == "ponder") {
      limits.ponder = true;
    } else if (word == "infinite") {
      limits.infinite = true;
    } else if (word == "mate") {
      read_number(words, limits.mate);
    } else if (word == "searchmoves") {
      reading_moves = true;
    }
  }
  // A clock that has run out still limits the search, to the least budget.
  if (clock_given && limits.time <= 0 && limits.inc <= 0) limits.time = 1;
  // A longer mate would count non-mate scores, and its ply count overflows.
  limits.mate = std::clamp(limits.mate, 0, MAX_MATE_MOVES);
  return limits;
}

void go_command(UciSession& session, std::istream& words) {
  Engine& engine = session.engine;
  const SearchLimits limits = read_limits(engine.position(), words);
  if (engine.sizes().hash_mb == 0 || engine.sizes().threads != session.options.threads) apply_sizes(session);
  // A notice left by the last search must not end the wait for this one.
  session.search_answered.clear();
  session.info.show_wdl(session.options.show_wdl);
  engine.start_search(limits, session.info);
  session.searching = true;
  const KeptSearchInput kept = take_kept_search_input(session.reader);
  if (kept.ponderhit) engine.ponderhit();
  if (kept.stop) engine.stop();
}
