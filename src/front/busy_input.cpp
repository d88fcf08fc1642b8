// What the GUI says while a command runs.
#include "front/busy_input.h"

#include "front/output.h"
#include "front/words.h"

// Rebuilds the flags from lines still deferred from earlier commands, oldest first. Each "go"
// clears the other two flags, so they describe the latest one: kept lines "go", "stop", "go" leave
// go_kept_ true and stop_kept_ false, and a new "stop" is still kept for the second "go".
BusyInput::BusyInput(LineReader& reader, UciOutput& out) : reader_(reader), out_(out) {
  for (const std::string& line : reader.deferred_lines()) {
    const std::string command = first_word(line);
    if (command == "go") {
      go_kept_ = true;
      stop_kept_ = ponderhit_kept_ = false;
    }
    stop_kept_ |= command == "stop";
    ponderhit_kept_ |= command == "ponderhit";
  }
}

BusyAction BusyInput::handle(const std::string& line) {
  const std::string command = first_word(line);
  if (command == "quit") return BusyAction::QUIT;
  if (command == "isready") {
    // The table keeps its size until the command is over.
    out_.line("readyok");
  } else if (command == "stop") {
    // Past a kept "stop" the latest kept "go" needs nothing more.
    if (go_kept_ && !stop_kept_) reader_.defer_line_past_bound(line);
    // With no "go" kept the flag stays false: the "stop" then acts on the running command alone
    // and is not deferred.
    stop_kept_ = go_kept_;
    return BusyAction::STOP;
  } else if (command == "ponderhit") {
    if (go_kept_ && !stop_kept_ && !ponderhit_kept_) reader_.defer_line_past_bound(line);
    ponderhit_kept_ = go_kept_;
    return BusyAction::PONDERHIT;
  } else if (reader_.defer_line(line)) {
    // A newly kept "go" has no "stop" or "ponderhit" of its own yet, so the next of each is
    // deferred again.
    if (command == "go") {
      go_kept_ = true;
      stop_kept_ = ponderhit_kept_ = false;
    }
  } else if (!drop_reported_) {
    out_.line("info string more than " + std::to_string(MAX_DEFERRED_BYTES) +
              " bytes of input arrived during the command: later lines are dropped, but not stop, ponderhit, "
              "isready or quit");
    drop_reported_ = true;
  }
  return BusyAction::NONE;
}

KeptSearchInput take_kept_search_input(LineReader& reader) {
  KeptSearchInput kept;
  // The index moves on only past a line that stays; after a drop the following line takes the same
  // index.
  for (size_t i = 0; i < reader.deferred_lines().size();) {
    const std::string command = first_word(reader.deferred_lines()[i]);
    if (command == "go") break;
    if (command == "stop" || command == "ponderhit") {
      (command == "stop" ? kept.stop : kept.ponderhit) = true;
      reader.drop_deferred_line(i);
    } else {
      ++i;
    }
  }
  return kept;
}
