// Standard input while a command runs: the search's look at it, and perft's.
#pragma once

#include <string>

#include "front/input.h"
#include "search/limits.h"

// What "quit", and the end of input, do to the running command. A search
// stops at once, for a GUI waits on its bestmove. A count is finished: "quit"
// is kept in order with the other lines, and the command loop sees the end
// of input once it has run them, so that a script piping a count gets it.
enum class OnQuit { STOP, FINISH };

// One command's look at its input: made when the command starts.
class CommandInput : public SearchInput {
 public:
  explicit CommandInput(LineReader& reader, OnQuit on_quit = OnQuit::STOP);

  // Reads the input that is there without waiting and acts on it.
  void poll(SearchSignals& signals) override;

  // Acts on one line that arrived while a command runs (or while its reply
  // waits). "quit" acts as OnQuit says, "isready" at once. "stop" and
  // "ponderhit" act at once, and when a kept line will start another search
  // they are kept for it too, so that every "go" gets its own. Any other line
  // is kept, to run in order once the command is over, while the kept lines
  // have room; the first dropped one is reported. Past "quit" only "stop"
  // acts and nothing is kept, as no later line would run.
  void handle(const std::string& line, SearchSignals& signals);

  // Takes the kept lines that belong to the search about to start: the
  // "stop" and "ponderhit" that came after its "go".
  void take_kept_search_input(SearchSignals& signals);

  // The program is to end with the command: under OnQuit::STOP, "quit" has
  // arrived or the input has ended.
  bool quit = false;

 private:
  LineReader& reader_;
  const OnQuit on_quit_;
  bool quit_seen_ = false;
  // A kept line starts a search: the "stop" and "ponderhit" after it are kept too.
  bool go_kept_;
  bool drop_reported_ = false;
};
