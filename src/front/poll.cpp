// Stopping a running search: node budget, time budget and "stop".
#include "front/poll.h"

#include <string>

#include "front/input.h"

uint64_t node_count = 0;
uint64_t node_limit = 0;
uint64_t poll_interval = 0;
int32_t time_limit = 0;
std::chrono::system_clock::time_point search_start;
bool abort_allowed = false;

int64_t elapsed_micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now() - search_start)
      .count();
}

bool stop_requested() {
  std::string line;
  // Any other line that arrives while searching is dropped.
  return try_read_line(line) && line == "stop";
}

void check_limits() {
  if (!abort_allowed) return;
  if (node_limit && node_count >= node_limit) throw AbortSearch();
  if (time_limit && elapsed_micros() / 1000 > time_limit) throw AbortSearch();
  if (stop_requested()) throw AbortSearch();
}
