// The lines that arrive while a command runs (a search, or a count), and
// what each asks of the command.
#pragma once

#include <string>

#include "front/input.h"

class UciOutput;

// What a line asks of the running command.
enum class BusyAction { NONE, STOP, PONDERHIT, QUIT };

// One command's handling of its input: made when the command starts.
class BusyInput {
 public:
  BusyInput(LineReader& reader, UciOutput& out);

  // Takes one line that arrived while the command runs (or while its answer
  // waits). "quit" ends the command at once, and then the program; "isready"
  // is answered at once. "stop" and "ponderhit" act at once, and belong to
  // the latest kept "go" too: they are kept for it, so that the search it
  // starts gets them whatever lines stand between. Any other line is kept, to
  // run in order once the command is over, while the kept lines have room;
  // the first dropped one is reported.
  BusyAction handle(const std::string& line);

 private:
  LineReader& reader_;
  UciOutput& out_;
  // A kept line starts a search, and whether a "stop" or a "ponderhit" is
  // kept for the latest such line: one of each is enough, so that a flood of
  // them cannot pile up past the bound.
  bool go_kept_ = false;
  bool stop_kept_ = false;
  bool ponderhit_kept_ = false;
  bool drop_reported_ = false;
};

// The kept lines that belong to the search just started: the "stop" and
// "ponderhit" kept before the next "go", taken from the reader; the lines
// between them stay, in order.
struct KeptSearchInput {
  bool ponderhit = false;
  bool stop = false;
};
KeptSearchInput take_kept_search_input(LineReader& reader);
