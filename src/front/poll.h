// The search's look at its limits and at standard input, once in so many nodes.
#pragma once

#include <chrono>
#include <cstdint>

// Thrown by poll_search to stop the search; caught by the search driver alone.
struct AbortSearch {};

extern uint64_t node_count;     // nodes of the current search
extern uint64_t node_limit;     // 0: none
extern uint64_t poll_interval;  // a power of two; 0 (before the first "go"): never look
extern int32_t time_limit;      // milliseconds from search_start; 0: none
extern std::chrono::system_clock::time_point search_start;
extern bool abort_allowed;  // false while the first iteration runs

int64_t elapsed_micros();

// Reads at most one pending input line; whether it was "stop".
bool stop_requested();

// The limits and the input, looked at; throws AbortSearch when one is reached.
void check_limits();

// Counts the node; every poll_interval nodes looks at the limits.
inline void poll_search() {
  if ((++node_count & (poll_interval - 1)) == 0) check_limits();
}
