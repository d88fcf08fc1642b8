// Stopping a running search: node budget, time budget and the GUI's commands.
#include "front/poll.h"

#include <iostream>
#include <sstream>
#include <string>

#include "front/input.h"

uint64_t node_count = 0;
uint64_t node_limit = 0;
uint64_t poll_interval = 0;
int32_t time_limit = 0;
std::chrono::system_clock::time_point search_start;
bool abort_allowed = false;
bool pondering = false;
bool stop_received = false;
bool quit_received = false;
std::chrono::system_clock::time_point budget_start;

int64_t elapsed_micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now() - search_start)
      .count();
}

namespace {

int64_t budget_elapsed_millis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now() - budget_start).count();
}

std::string first_word(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  return word;
}

}  // namespace

void handle_search_input(const std::string& line) {
  const std::string command = first_word(line);
  if (command == "stop") {
    stop_received = true;
  } else if (command == "ponderhit") {
    if (pondering) budget_start = std::chrono::system_clock::now();
    pondering = false;
  } else if (command == "isready") {
    // The table keeps its size until the search is over.
    std::cout << "readyok" << std::endl;
  } else if (command == "quit") {
    quit_received = true;
  } else {
    defer_line(line);
  }
}

void check_limits() {
  std::string line;
  while (!quit_received && try_read_line(line)) handle_search_input(line);
  if (input_closed()) quit_received = true;

  if (!abort_allowed) return;
  if (node_limit && node_count >= node_limit) throw AbortSearch();
  if (time_limit && !pondering && budget_elapsed_millis() > time_limit) throw AbortSearch();
  if (stop_received || quit_received) throw AbortSearch();
}
