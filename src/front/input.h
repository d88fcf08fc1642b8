// Standard input, read through one buffer of our own: the command loop and
// the poll of a running command take their lines from it alike, so no line is
// ever read twice or lost, and lines that arrived in one write are all seen
// at once.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

// Longer lines are cut here and the rest, up to the newline, is dropped, so
// that hostile input cannot grow the buffer without end.
constexpr size_t MAX_LINE_LENGTH = size_t(1) << 24;

// Waits for a whole line (without its newline); false at end of input or on
// a read error once nothing is left. Deferred lines come first.
bool read_line(std::string& line);

// Waits for a whole line of new input, passing over deferred lines; false at
// end of input or on a read error once nothing is left.
bool wait_for_line(std::string& line);

// A whole line of new input if one is there without waiting, else false.
bool try_read_line(std::string& line);

// What the lines kept while a command runs may take, each line counting its
// text and its string: room for long "position" commands, not for a flood.
constexpr size_t MAX_DEFERRED_BYTES = size_t(1) << 22;

// Lines read while a command ran, kept for the command loop, oldest first.
const std::deque<std::string>& deferred_lines();
// Keeps the line unless that would pass MAX_DEFERRED_BYTES; false when it was dropped.
bool defer_line(const std::string& line);
// Keeps the line past the bound too: for the few lines that must not be
// lost, which the caller keeps from piling up.
void defer_line_past_bound(const std::string& line);
void drop_first_deferred_line();

// The input has ended, or failed, and every whole line has been taken.
bool input_closed();

// Forgets everything read and deferred, to read descriptor 0 anew: for
// drivers that run the command loop more than once in one process.
void reset_input();
