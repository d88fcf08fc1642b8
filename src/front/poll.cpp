// Stopping a running search: node budget, time budget and the GUI's commands.
#include "front/poll.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "front/input.h"

uint64_t node_count = 0;
uint64_t node_limit = 0;
uint64_t poll_interval = 0;
int32_t time_limit = 0;
SearchClock::time_point search_start;
bool abort_allowed = false;
bool pondering = false;
bool stop_received = false;
bool quit_received = false;
SearchClock::time_point budget_start;

int64_t elapsed_micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(SearchClock::now() - search_start).count();
}

namespace {

int64_t budget_elapsed_millis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(SearchClock::now() - budget_start).count();
}

std::string first_word(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  return word;
}

bool is_go(const std::string& line) { return first_word(line) == "go"; }

bool belongs_to_a_search(const std::string& command) { return command == "stop" || command == "ponderhit"; }

void act(const std::string& command) {
  if (command == "stop") {
    stop_received = true;
  } else if (command == "ponderhit") {
    if (pondering) budget_start = SearchClock::now();
    pondering = false;
  } else if (command == "isready") {
    // The table keeps its size until the search is over.
    std::cout << "readyok" << std::endl;
  }
}

}  // namespace

void begin_command_input(bool ponder) {
  pondering = ponder;
  stop_received = quit_received = false;
}

void take_kept_search_input() {
  while (!deferred_lines().empty() && belongs_to_a_search(first_word(deferred_lines().front()))) {
    act(first_word(deferred_lines().front()));
    drop_first_deferred_line();
  }
}

void handle_search_input(const std::string& line) {
  const std::string command = first_word(line);
  if (command == "quit") {
    quit_received = true;
  } else if (command == "isready") {
    act(command);
  } else if (belongs_to_a_search(command)) {
    act(command);
    const auto& kept = deferred_lines();
    if (std::any_of(kept.begin(), kept.end(), is_go)) defer_line(line);
  } else {
    defer_line(line);
  }
}

void poll_input() {
  std::string line;
  while (!quit_received && try_read_line(line)) handle_search_input(line);
  if (input_closed()) quit_received = true;
}

void check_limits() {
  poll_input();
  if (!abort_allowed) return;
  if (node_limit && node_count >= node_limit) throw AbortSearch();
  if (time_limit && !pondering && budget_elapsed_millis() > time_limit) throw AbortSearch();
  if (stop_received || quit_received) throw AbortSearch();
}
