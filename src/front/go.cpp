// The "go" command: limits from its words and the strength setting, the
// search, and the "bestmove" line.
#include "front/go.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iostream>
#include <string>

#include "front/engine.h"
#include "front/info_lines.h"
#include "front/input.h"
#include "front/options.h"
#include "front/poll.h"
#include "front/position.h"
#include "front/words.h"
#include "movegen/movegen.h"

namespace {

constexpr uint64_t DEFAULT_POLL_INTERVAL = 256;
// Below this budget the poll looks 16 times per search at least.
constexpr uint64_t SMALL_NODE_BUDGET = 4111;

constexpr const char* GO_KEYWORDS[] = {"wtime",    "btime", "winc",     "binc", "movestogo",  "movetime",
                                       "depth",    "nodes", "mate",     "ponder", "infinite", "searchmoves"};

bool is_go_keyword(const std::string& word) {
  return std::find(std::begin(GO_KEYWORDS), std::end(GO_KEYWORDS), word) != std::end(GO_KEYWORDS);
}

// Some legal move, for a root the search left without one (a depth limit below 1).
Move any_legal_move(const Board& b) {
  Move list[MAX_MOVES];
  return gen_moves(b, list) != list ? list[0] : 0;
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

uint64_t strength_node_budget(int32_t elo) {
  const double x = (elo - ELO_MIN) * 0.0078125;
  const double y = std::pow(x, 10.0 / 9.0);
  return uint64_t(std::pow(2.0, 8.0 + y));
}

bool go_command(Engine& engine, std::istream& words, LineReader& reader) {
  const EngineOptions& options = engine.options;
  SearchLimits limits = read_limits(engine.board, words);
  limits.contempt = options.Contempt;
  limits.multipv = options.MultiPV;
  limits.move_overhead = options.Move_Overhead;
  limits.syzygy_probe_depth = options.SyzygyProbeDepth;
  limits.syzygy_probe_limit = options.SyzygyProbeLimit;
  limits.syzygy_50_move_rule = options.Syzygy50MoveRule;
  uint64_t poll_interval = DEFAULT_POLL_INTERVAL;
  if (options.UCI_LimitStrength) {
    limits.depth = 0;
    limits.nodes = strength_node_budget(options.UCI_Elo);
    if (limits.nodes <= SMALL_NODE_BUDGET) poll_interval = std::bit_floor(limits.nodes / 16);
  }
  if (engine.table.bucket_count == 0 || engine.threads.count() != options.Threads) apply_sizes(engine);

  SearchSignals signals;
  signals.reset(limits.ponder);
  CommandInput input(reader);
  input.take_kept_search_input(signals);
  InfoLines info(std::cout, engine.board, true);
  const SearchResult result =
      engine.threads.search(engine.board, limits, engine.table, signals, &input, poll_interval, &info);

  // "go infinite" and a ponder search are answered only when the GUI asks,
  // even when the search ended by itself.
  std::string line;
  while ((limits.infinite || signals.pondering) && !signals.stop && !input.quit) {
    if (reader.wait_for_line(line))
      input.handle(line, signals);
    else
      input.quit = true;
  }

  Move best = result.best;
  if (!best) best = any_legal_move(engine.board);
  // With no legal move at all, the null move of the protocol.
  std::cout << "bestmove " << (best ? move_to_text(engine.board, best) : "0000");
  if (result.ponder) std::cout << " ponder " << move_to_text(engine.board, result.ponder);
  std::cout << std::endl;
  // Answered: now the helpers, told to end, may finish their nodes before
  // the next command changes the table, the tablebases or the threads.
  engine.threads.collect();
  return !input.quit;
}
