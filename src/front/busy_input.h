// The lines that arrive while a command runs (a search, or a count), and
// what each asks of the command.
#pragma once

#include <string>

#include "front/input.h"

class UciOutput;

// What "quit", and the end of input, do to the running command. A search
// stops at once, for a GUI waits on its bestmove. A count is finished: "quit"
// is kept in order with the other lines, and the command loop sees the end
// of input once it has run them, so that a script piping a count gets it.
enum class OnQuit { STOP, FINISH };

// What a line asks of the running command.
enum class BusyAction { NONE, STOP, PONDERHIT, QUIT };

// One command's handling of its input: made when the command starts.
class BusyInput {
 public:
  BusyInput(LineReader& reader, UciOutput& out, OnQuit on_quit = OnQuit::STOP);

  // Takes one line that arrived while the command runs (or while its answer
  // waits). "quit" acts as OnQuit says, "isready" is answered at once. "stop"
  // and "ponderhit" act at once, and when a kept line will start another
  // search they are kept for it too, so that every "go" gets its own. Any
  // other line is kept, to run in order once the command is over, while the
  // kept lines have room; the first dropped one is reported. Past "quit" only
  // "stop" acts and nothing is kept, as no later line would run.
  BusyAction handle(const std::string& line);

 private:
  LineReader& reader_;
  UciOutput& out_;
  const OnQuit on_quit_;
  bool quit_seen_ = false;
  // A kept line starts a search: the "stop" and "ponderhit" after it are kept too.
  bool go_kept_;
  bool drop_reported_ = false;
};

// The kept lines that belong to the search just started: the "stop" and
// "ponderhit" that came after its "go", taken from the reader. A kept "stop"
// is the last of them.
struct KeptSearchInput {
  bool ponderhit = false;
  bool stop = false;
};
KeptSearchInput take_kept_search_input(LineReader& reader);
