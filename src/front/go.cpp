// The "go" command: limits from its words, and the search started.
#include "front/go.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "front/busy_input.h"
#include "front/session.h"
#include "front/words.h"

namespace {

constexpr const char* GO_KEYWORDS[] = {"wtime",    "btime", "winc",     "binc", "movestogo",  "movetime",
                                       "depth",    "nodes", "mate",     "ponder", "infinite", "searchmoves"};

bool is_go_keyword(const std::string& word) {
  return std::find(std::begin(GO_KEYWORDS), std::end(GO_KEYWORDS), word) != std::end(GO_KEYWORDS);
}

// The words of a "go" after the command, read one limit at a time.
class GoWords {
 public:
  explicit GoWords(std::istream& in) {
    for (std::string word; in >> word;) words_.push_back(word);
  }
  bool next(std::string& word) {
    if (at_ == words_.size()) return false;
    word = words_[at_++];
    return true;
  }
  // The number after the limit `name` into `field`, clamped to its range,
  // when it is a whole number of at least `least`; else the field is left as
  // it was and what was wrong is noted. A missing number does not take the
  // next limit's name.
  template <typename T>
  bool number(const std::string& name, T& field, int64_t least) {
    if (at_ == words_.size() || is_go_keyword(words_[at_])) {
      unread.push_back(name + " without a number");
      return false;
    }
    const std::string& word = words_[at_++];
    int64_t value;
    if (!parse_int(word, value) || value < least) {
      unread.push_back(name + " '" + shown(word) + "'");
      return false;
    }
    field = T(std::clamp<int64_t>(value, int64_t(std::numeric_limits<T>::min()),
                                  int64_t(std::min<uint64_t>(std::numeric_limits<T>::max(), INT64_MAX))));
    return true;
  }

  std::vector<std::string> unread;

 private:
  std::vector<std::string> words_;
  size_t at_ = 0;
};

// The limits as the words of a "go" would give them, for the side to move.
std::string limits_text(const SearchLimits& limits, bool white) {
  std::string text;
  const auto add = [&](const char* name, auto value) {
    if (value) text += std::string(text.empty() ? "" : " ") + name + " " + std::to_string(value);
  };
  add(white ? "wtime" : "btime", limits.time);
  add(white ? "winc" : "binc", limits.inc);
  add("movestogo", limits.movestogo);
  add("movetime", limits.movetime);
  add("depth", limits.depth);
  add("nodes", limits.nodes);
  add("mate", limits.mate);
  if (!limits.searchmoves.empty()) text += std::string(text.empty() ? "" : " ") + "searchmoves";
  return text;
}

}  // namespace

bool has_limit(const SearchLimits& limits) {
  return !limits.infinite && (limits.time > 0 || limits.inc > 0 || limits.movetime > 0 || limits.depth != 0 ||
                              limits.nodes > 0 || limits.mate > 0);
}

GoLimits read_limits(const Board& b, std::istream& in) {
  GoLimits read;
  SearchLimits& limits = read.limits;
  const bool white = b.turn == WHITE;
  GoWords words(in);
  bool clock_given = false;
  std::string word;
  bool reading_moves = false;  // after "searchmoves", until a word that is no move
  while (words.next(word)) {
    if (reading_moves) {
      if (const Move m = move_from_text(b, word)) {
        limits.searchmoves.push_back(m);
        continue;
      }
      reading_moves = false;
      if (!is_go_keyword(word)) {
        words.unread.push_back("searchmoves '" + shown(word) + "', no legal move here");
        continue;
      }
    }
    // The other side's clock is read, to be checked, and not kept.
    int32_t other_clock = 0;
    if (word == "wtime" || word == "btime") {
      const bool ours = word == (white ? "wtime" : "btime");
      if (words.number(word, ours ? limits.time : other_clock, INT64_MIN) && ours) clock_given = true;
    } else if (word == "winc" || word == "binc") {
      words.number(word, word == (white ? "winc" : "binc") ? limits.inc : other_clock, INT64_MIN);
    } else if (word == "movestogo") {
      words.number(word, limits.movestogo, 0);
    } else if (word == "movetime") {
      words.number(word, limits.movetime, 1);
    } else if (word == "depth") {
      // A depth below 1 searches nothing; 0 would mean no limit.
      if (words.number(word, limits.depth, INT64_MIN) && limits.depth == 0) limits.depth = -1;
    } else if (word == "nodes") {
      words.number(word, limits.nodes, 1);
    } else if (word == "mate") {
      words.number(word, limits.mate, 1);
    } else if (word == "ponder") {
      limits.ponder = true;
    } else if (word == "infinite") {
      limits.infinite = true;
    } else if (word == "searchmoves") {
      reading_moves = true;
    } else {
      words.unread.push_back("'" + shown(word) + "'");
    }
  }
  // A clock that has run out still limits the search, to the least budget.
  if (clock_given && limits.time <= 0 && limits.inc <= 0) limits.time = 1;
  // A longer mate would count non-mate scores, and its ply count overflows.
  limits.mate = std::clamp(limits.mate, 0, MAX_MATE_MOVES);

  if (!words.unread.empty()) {
    read.problem = "go: not understood: ";
    for (size_t i = 0; i < words.unread.size(); ++i) read.problem += (i ? ", " : "") + words.unread[i];
    const std::string kept = limits_text(limits, white);
    read.problem += has_limit(limits) ? "; the search goes on with " + kept
                    : kept.empty()    ? "; the search has no limit and ends at stop"
                                      : "; the search goes on with " + kept + " and ends at stop";
  }
  return read;
}

void go_command(UciSession& session, std::istream& words) {
  Engine& engine = session.engine;
  const GoLimits read = read_limits(engine.position(), words);
  if (!read.problem.empty()) std::cout << "info string " << read.problem << std::endl;
  if (engine.sizes().hash_mb == 0 || engine.sizes().threads != session.options.threads) apply_sizes(session);
  // A notice left by the last search must not end the wait for this one.
  session.search_answered.clear();
  session.info.show_wdl(session.options.show_wdl);
  engine.start_search(read.limits, session.info);
  session.searching = true;
  session.search_has_limit = has_limit(read.limits);
  session.pondering = read.limits.ponder;
  const KeptSearchInput kept = take_kept_search_input(session.reader);
  if (kept.ponderhit) {
    engine.ponderhit();
    session.pondering = false;
  }
  if (kept.stop) engine.stop();
}
