// Standard input while a command runs: the search's look at it, and perft's.
#pragma once

#include <string>

#include "search/limits.h"

class CommandInput : public SearchInput {
 public:
  // Reads the input that is there without waiting and acts on it.
  void poll(SearchSignals& signals) override;

  // Acts on one line that arrived while a command runs (or while its reply
  // waits). "quit" and "isready" act at once. "stop" and "ponderhit" act at
  // once, and when a kept line will start another search they are kept for
  // it too, so that every "go" gets its own. Any other line is kept, to run
  // in order once the command is over.
  void handle(const std::string& line, SearchSignals& signals);

  // Takes the kept lines that belong to the search about to start: the
  // "stop" and "ponderhit" that came after its "go".
  void take_kept_search_input(SearchSignals& signals);

  // "quit" has arrived, or the input has ended.
  bool quit = false;
};
