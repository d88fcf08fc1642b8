// The "go" command: limits from its words and the strength setting, the
// search, and the "bestmove" line.
#include "front/go.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <iostream>
#include <string>

#include "front/input.h"
#include "front/options.h"
#include "front/poll.h"
#include "front/words.h"
#include "movegen/movegen.h"
#include "search/iterate.h"
#include "search/tt.h"

int32_t time_budgets[2];

namespace {

constexpr uint64_t DEFAULT_POLL_INTERVAL = 256;
// Below this budget the poll looks 16 times per search at least.
constexpr uint64_t SMALL_NODE_BUDGET = 4111;
constexpr int DEFAULT_MOVES_TO_GO = 30;
constexpr int32_t CLOCK_RESERVE = 100;

void read_limits(const Board& b, std::istream& words, SearchLimits& limits) {
  const bool white = b.turn == WHITE;
  bool clock_given = false;
  std::string word;
  while (words >> word) {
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
    }
  }
  // A clock that has run out still limits the search, to the least budget.
  if (clock_given && limits.time <= 0 && limits.inc <= 0) limits.time = 1;
}

// Some legal move, for a root the search left without one (drawn by rule,
// or a depth limit below 1).
Move any_legal_move(const Board& b) {
  Move list[MAX_MOVES];
  return gen_moves(b, list) != list ? list[0] : 0;
}

}  // namespace

void allocate_time(const SearchLimits& limits) {
  if (limits.movetime > 0) {
    time_budgets[0] = time_budgets[1] = limits.movetime;
    return;
  }
  if (limits.time <= 0 && limits.inc <= 0) {
    time_budgets[0] = time_budgets[1] = 0;
    return;
  }
  // In 64 bits: clock values near the ends of their range must not overflow.
  const int64_t time = limits.time, inc = limits.inc;
  const int64_t moves_to_go = limits.movestogo > 0 ? limits.movestogo : DEFAULT_MOVES_TO_GO;
  const int64_t reserve = time - CLOCK_RESERVE;
  const int64_t normal = std::min(reserve, time / moves_to_go + inc);
  const int64_t extended = std::min(reserve, time / (moves_to_go / 2 + 1) + inc);
  time_budgets[0] = int32_t(std::clamp<int64_t>(normal, 1, INT32_MAX));
  time_budgets[1] = int32_t(std::clamp<int64_t>(extended, 1, INT32_MAX));
}

uint64_t strength_node_budget(int32_t elo) {
  const double x = (elo - ELO_MIN) * 0.0078125;
  const double y = std::pow(x, 10.0 / 9.0);
  return uint64_t(std::pow(2.0, 8.0 + y));
}

void go_command(Board& b, EngineOptions& options, std::istream& words) {
  SearchLimits limits;
  read_limits(b, words, limits);
  limits.contempt = options.Contempt;
  poll_interval = DEFAULT_POLL_INTERVAL;
  if (options.UCI_LimitStrength) {
    limits.depth = 0;
    limits.nodes = strength_node_budget(options.UCI_Elo);
    if (limits.nodes <= SMALL_NODE_BUDGET) poll_interval = std::bit_floor(limits.nodes / 16);
  }
  if (tt.bucket_count == 0) size_table_to_hash(options);

  begin_command_input(limits.ponder);
  take_kept_search_input();
  const uint32_t result = search_position(b, limits);

  // "go infinite" and a ponder search are answered only when the GUI asks,
  // even when the search ended by itself.
  std::string line;
  while ((limits.infinite || pondering) && !stop_received && !quit_received) {
    if (wait_for_line(line))
      handle_search_input(line);
    else
      quit_received = true;
  }

  Move best = Move(result & 0xFFFF);
  const Move ponder = Move(result >> 16);
  if (!best) best = any_legal_move(b);
  // With no legal move at all, the null move of the protocol.
  std::cout << "bestmove " << (best ? move_to_text(best) : "0000");
  if (ponder) std::cout << " ponder " << move_to_text(ponder);
  std::cout << std::endl;
}
