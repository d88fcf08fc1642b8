// The search's look at its limits and at standard input, once in so many
// nodes, and the input handling of any command that runs until it is stopped.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Thrown by poll_search to stop the search; caught by the search driver alone.
struct AbortSearch {};

// Timing uses a monotonic clock: a change of the wall clock cannot end a
// search early or let it overrun.
using SearchClock = std::chrono::steady_clock;

extern uint64_t node_count;     // nodes of the current search
extern uint64_t node_limit;     // 0: none
extern uint64_t poll_interval;  // a power of two; 0 (before the first "go"): never look
extern int32_t time_limit;      // milliseconds from budget_start; 0: none
extern SearchClock::time_point search_start;
extern bool abort_allowed;  // false while the first iteration runs

int64_t elapsed_micros();

// What the GUI has said since the command began: set by the poll, cleared by
// begin_command_input.
extern bool pondering;      // "go ponder", until "ponderhit"
extern bool stop_received;  // "stop"
extern bool quit_received;  // "quit", or the input has ended
// Time budgets count from here: the search start, or the "ponderhit".
extern SearchClock::time_point budget_start;

// Forgets what the GUI said to the last command.
void begin_command_input(bool ponder);

// Takes the kept lines that belong to the search about to start: the "stop"
// and "ponderhit" that came after its "go".
void take_kept_search_input();

// Acts on one line that arrived while a command runs (or while its reply
// waits). "quit" and "isready" act at once. "stop" and "ponderhit" act at
// once, and when a kept line will start another search they are kept for it
// too, so that every "go" gets its own. Any other line is kept, to run in
// order once the command is over.
void handle_search_input(const std::string& line);

// Reads the input that is there without waiting and acts on it.
void poll_input();

// The limits and the input, looked at; throws AbortSearch when one is reached.
void check_limits();

// Counts the node; every poll_interval nodes looks at the limits.
inline void poll_search() {
  if ((++node_count & (poll_interval - 1)) == 0) check_limits();
}
