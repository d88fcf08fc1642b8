// The engine's verbs over its position, table and threads.
#include "engine/engine.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <new>
#include <stdexcept>

#include "movegen/movegen.h"

namespace {

// Sixty-four bits wide, so that the product with the megabytes in resize() is not cut to 32 bits.
constexpr uint64_t MEGABYTE = uint64_t(1) << 20;
// Below this budget the limits are looked at 16 times per search at least.
constexpr uint64_t SMALL_NODE_BUDGET = 4111;

}  // namespace

// The exponent starts at 8 for ELO_MIN and grows slightly faster than linearly, by steps of 128
// points: 1500 gives 2^8 = 256 nodes, 1628 gives 2^9 = 512, and 2700 about a million. An elo below
// ELO_MIN would make x negative, for which this fractional power is not a number.
uint64_t strength_node_budget(int32_t elo) {
  const double x = (elo - ELO_MIN) * 0.0078125;
  const double y = std::pow(x, 10.0 / 9.0);
  return uint64_t(std::pow(2.0, 8.0 + y));
}

Move move_from_text(const Board& b, const std::string& word) {
  if (word.size() != 4 && word.size() != 5) return 0;
  std::string text = word;
  if (text.size() == 5) text[4] = char(std::tolower(static_cast<unsigned char>(text[4])));
  Move list[MAX_MOVES];
  Move* const end = gen_moves(b, list);
  // Comparing whole texts leaves the spelling of castling to move_to_text(), which in Chess960
  // names the rook's square as the target.
  const Move* found = std::find_if(list, end, [&](Move m) { return move_to_text(b, m) == text; });
  return found != end ? *found : 0;
}

Engine::Engine() { set_fen(board_, START_FEN); }

Engine::~Engine() {
  threads_.stop();
  threads_.collect();
}

std::optional<PositionError> Engine::set_position(const std::string& fen, std::span<const std::string> moves) {
  if (std::string problem = set_playable_fen(board_, scratch_, fen, config_.chess960); !problem.empty())
    return PositionError{PositionError::Kind::FEN, std::move(problem)};
  for (const std::string& word : moves) {
    const Move m = move_from_text(board_, word);
    if (!m) return PositionError{PositionError::Kind::MOVE, word};
    play(board_, m);
    trim_history(board_);
  }
  return std::nullopt;
}

EngineSizes Engine::resize(EngineSizes wanted) {
  threads_.collect();
  if (threads_.count() != wanted.threads) {
    // Twelve threads wanted are tried as 12, 6, 3 and 1; a failure at 1 goes to the caller, so the
    // count never reaches 0.
    for (int32_t count = wanted.threads;; count /= 2) {
      try {
        threads_.set_count(count);
        break;
      } catch (const std::exception&) {
        if (count <= 1) throw;
      }
    }
  }
  // Recorded before the table is sized, so the thread count is right even if that throws.
  sizes_.threads = threads_.count();
  for (int32_t megabytes = wanted.hash_mb;; megabytes /= 2) {
    try {
      table_.resize(uint64_t(megabytes) * MEGABYTE);
      sizes_.hash_mb = megabytes;
      return sizes_;
    } catch (const std::bad_alloc&) {
      if (megabytes <= 1) throw;
    }
  }
}

TableLoad Engine::load_tablebases(const std::string& path) {
  threads_.collect();
  return ::load_tablebases(path);
}

// The table goes first because clear_table() also collects the threads, before their own memories
// are cleared.
void Engine::new_game() {
  clear_table();
  threads_.clear();
}

void Engine::clear_table() {
  threads_.collect();
  table_.clear();
}

void Engine::start_search(SearchLimits limits, SearchReporter& reporter) {
  // Zero megabytes means that no resize() has succeeded yet; the thread count is passed on
  // unchanged.
  if (sizes_.hash_mb == 0) resize({.hash_mb = DEFAULT_HASH_MB, .threads = threads_.count()});
  SearchSettings settings{.multipv = config_.multipv,
                          .contempt = config_.analyse_mode ? 0 : config_.contempt,
                          .move_overhead = config_.move_overhead,
                          .syzygy_probe_depth = config_.syzygy_probe_depth,
                          .syzygy_probe_limit = config_.syzygy_probe_limit,
                          .syzygy_50_move_rule = config_.syzygy_50_move_rule};
  if (config_.limit_strength) {
    limits.depth = 0;
    limits.nodes = strength_node_budget(config_.elo);
    // Rounded down to a power of two: 600 nodes give 37, hence 32. The smallest budget, 256, gives
    // 16, so the interval is never 0.
    if (limits.nodes <= SMALL_NODE_BUDGET) settings.check_interval = std::bit_floor(limits.nodes / 16);
  }
  threads_.start(board_, limits, settings, &reporter);
}

SearchResult Engine::wait() {
  const SearchResult result = threads_.wait();
  // The helpers, told to end, finish their nodes before the next verb
  // changes the table, the tablebases or the threads.
  threads_.collect();
  return result;
}
