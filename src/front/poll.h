// Standard input while a command runs: the search's look at it, and perft's.
#pragma once

#include <string>

#include "search/limits.h"

// One command's look at its input: made when the command starts.
class CommandInput : public SearchInput {
 public:
  CommandInput();

  // Reads the input that is there without waiting and acts on it.
  void poll(SearchSignals& signals) override;

  // Acts on one line that arrived while a command runs (or while its reply
  // waits). "quit" and "isready" act at once. "stop" and "ponderhit" act at
  // once, and when a kept line will start another search they are kept for
  // it too, so that every "go" gets its own. Any other line is kept, to run
  // in order once the command is over, while the kept lines have room; the
  // first dropped one is reported.
  void handle(const std::string& line, SearchSignals& signals);

  // Takes the kept lines that belong to the search about to start: the
  // "stop" and "ponderhit" that came after its "go".
  void take_kept_search_input(SearchSignals& signals);

  // "quit" has arrived, or the input has ended.
  bool quit = false;

 private:
  // A kept line starts a search: the "stop" and "ponderhit" after it are kept too.
  bool go_kept_;
  bool drop_reported_ = false;
};
