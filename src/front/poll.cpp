// What the GUI says while a command runs.
#include "front/poll.h"

#include <algorithm>
#include <cassert>
#include <iostream>

#include "front/input.h"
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

void act(const std::string& command, SearchSignals& signals) {
  if (command == "stop") {
    signals.stop = true;
  } else if (command == "ponderhit") {
    signals.ponderhit();
  } else if (command == "isready") {
    // The table keeps its size until the search is over.
    std::cout << "readyok" << std::endl;
  }
}

}  // namespace

CommandInput::CommandInput(LineReader& reader, OnQuit on_quit)
    : reader_(reader),
      on_quit_(on_quit),
      go_kept_(std::any_of(reader.deferred_lines().begin(), reader.deferred_lines().end(), is_go)) {}

void CommandInput::take_kept_search_input(SearchSignals& signals) {
  while (!reader_.deferred_lines().empty() && belongs_to_a_search(first_word(reader_.deferred_lines().front()))) {
    act(first_word(reader_.deferred_lines().front()), signals);
    reader_.drop_first_deferred_line();
  }
}

void CommandInput::handle(const std::string& line, SearchSignals& signals) {
  const std::string command = first_word(line);
  if (quit_seen_) {
    if (command == "stop") signals.stop = true;
  } else if (command == "quit") {
    quit_seen_ = true;
    if (on_quit_ == OnQuit::FINISH) {
      reader_.defer_line_past_bound(line);  // once only, so the bound still holds
    } else {
      quit = true;
      signals.stop = true;
    }
  } else if (command == "isready") {
    act(command, signals);
  } else if (belongs_to_a_search(command)) {
    act(command, signals);
    if (go_kept_ && !repeats_the_last_kept(reader_, command)) reader_.defer_line_past_bound(line);
  } else if (reader_.defer_line(line)) {
    go_kept_ |= command == "go";
  } else if (!drop_reported_) {
    std::cout << "info string more than " << MAX_DEFERRED_BYTES
              << " bytes of input arrived during the command: later lines are dropped, but not stop, ponderhit, "
                 "isready or quit"
              << std::endl;
    drop_reported_ = true;
  }
}

void CommandInput::poll(SearchSignals& signals) {
  std::string line;
  while (!quit && reader_.try_read_line(line)) handle(line, signals);
  if (on_quit_ == OnQuit::STOP && reader_.closed()) {
    quit = true;
    signals.stop = true;
  }
}
