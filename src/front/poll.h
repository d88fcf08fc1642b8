// The search's look at its limits and at standard input, once in so many nodes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Thrown by poll_search to stop the search; caught by the search driver alone.
struct AbortSearch {};

extern uint64_t node_count;     // nodes of the current search
extern uint64_t node_limit;     // 0: none
extern uint64_t poll_interval;  // a power of two; 0 (before the first "go"): never look
extern int32_t time_limit;      // milliseconds from search_start; 0: none
extern std::chrono::system_clock::time_point search_start;
extern bool abort_allowed;  // false while the first iteration runs

int64_t elapsed_micros();

// What the GUI has said since the "go": set by the poll, cleared by go_command.
extern bool pondering;      // "go ponder", until "ponderhit"
extern bool stop_received;  // "stop"
extern bool quit_received;  // "quit", or the input has ended
// Time budgets count from here: the search start, or the "ponderhit".
extern std::chrono::system_clock::time_point budget_start;

// Acts on one line that arrived during a search (or while its reply waits):
// "stop", "ponderhit", "isready" and "quit" at once, any other line after
// "bestmove", in order.
void handle_search_input(const std::string& line);

// The limits and the input, looked at; throws AbortSearch when one is reached.
void check_limits();

// Counts the node; every poll_interval nodes looks at the limits.
inline void poll_search() {
  if ((++node_count & (poll_interval - 1)) == 0) check_limits();
}
