// What the GUI says while a command runs.
#include "front/busy_input.h"

#include <algorithm>
#include <cassert>

#include "front/output.h"
#include "front/words.h"

namespace {

bool is_go(const std::string& line) { return first_word(line) == "go"; }

bool belongs_to_a_search(const std::string& command) { return command == "stop" || command == "ponderhit"; }

// After a kept "stop" no "stop" or "ponderhit" acts before the next "go",
// nor a second "ponderhit" after one: a repeat is not kept, so that a flood
// of them cannot pile up.
bool repeats_the_last_kept(const LineReader& reader, const std::string& command) {
  assert(!reader.deferred_lines().empty());
  const std::string last = first_word(reader.deferred_lines().back());
  return last == "stop" || last == command;
}

BusyAction action_of(const std::string& command) {
  return command == "stop" ? BusyAction::STOP : BusyAction::PONDERHIT;
}

}  // namespace

BusyInput::BusyInput(LineReader& reader, UciOutput& out, OnQuit on_quit)
    : reader_(reader),
      out_(out),
      on_quit_(on_quit),
      go_kept_(std::any_of(reader.deferred_lines().begin(), reader.deferred_lines().end(), is_go)) {}

BusyAction BusyInput::handle(const std::string& line) {
  const std::string command = first_word(line);
  if (quit_seen_) return command == "stop" ? BusyAction::STOP : BusyAction::NONE;
  if (command == "quit") {
    quit_seen_ = true;
    if (on_quit_ == OnQuit::STOP) return BusyAction::QUIT;
    reader_.defer_line_past_bound(line);  // once only, so the bound still holds
  } else if (command == "isready") {
    // The table keeps its size until the command is over.
    out_.line("readyok");
  } else if (belongs_to_a_search(command)) {
    if (go_kept_ && !repeats_the_last_kept(reader_, command)) reader_.defer_line_past_bound(line);
    return action_of(command);
  } else if (reader_.defer_line(line)) {
    go_kept_ |= command == "go";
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
  while (!reader.deferred_lines().empty()) {
    const std::string command = first_word(reader.deferred_lines().front());
    if (command == "stop")
      kept.stop = true;
    else if (command == "ponderhit")
      kept.ponderhit = true;
    else
      break;
    reader.drop_first_deferred_line();
  }
  return kept;
}
