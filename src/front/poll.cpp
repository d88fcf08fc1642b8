// What the GUI says while a command runs.
#include "front/poll.h"

#include <algorithm>
#include <iostream>

#include "front/input.h"
#include "front/words.h"

namespace {

bool is_go(const std::string& line) { return first_word(line) == "go"; }

bool belongs_to_a_search(const std::string& command) { return command == "stop" || command == "ponderhit"; }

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

// Stops at the first kept line of another kind. With "stop", "position", "go", "stop" kept, only
// the first "stop" is taken and the last waits for its own "go".
void CommandInput::take_kept_search_input(SearchSignals& signals) {
  while (!deferred_lines().empty() && belongs_to_a_search(first_word(deferred_lines().front()))) {
    act(first_word(deferred_lines().front()), signals);
    drop_first_deferred_line();
  }
}

void CommandInput::handle(const std::string& line, SearchSignals& signals) {
  const std::string command = first_word(line);
  if (command == "quit") {
    quit = true;
    signals.stop = true;
  } else if (command == "isready") {
    act(command, signals);
  } else if (belongs_to_a_search(command)) {
    act(command, signals);
    const auto& kept = deferred_lines();
    // If a "go" is already waiting, this line may be meant for that search, so it is also queued
    // behind it. With no "go" waiting it is dropped after acting.
    if (std::any_of(kept.begin(), kept.end(), is_go)) defer_line(line);
  } else {
    defer_line(line);
  }
}

void CommandInput::poll(SearchSignals& signals) {
  std::string line;
  while (!quit && try_read_line(line)) handle(line, signals);
  // Checked after the available lines are handled, so the end of input counts as "quit" only once
  // they have been acted on.
  if (input_closed()) {
    quit = true;
    signals.stop = true;
  }
}
