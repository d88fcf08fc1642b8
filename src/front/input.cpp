// The one buffer over descriptor 0.
#include "front/input.h"

#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>

namespace {

std::string pending;
std::deque<std::string> deferred;
size_t deferred_bytes = 0;  // what the deferred lines take, as MAX_DEFERRED_BYTES counts it
bool at_end = false;
// The head of an over-long line has been taken; its rest is being dropped.
bool dropping = false;

// Drops what is left of an over-long line; true once its newline is reached.
bool drop_rest_of_line() {
  const size_t newline = pending.find('\n');
  pending.erase(0, newline == std::string::npos ? pending.size() : newline + 1);
  dropping = newline == std::string::npos && !at_end;
  return !dropping;
}

bool take_line(std::string& line) {
  if (dropping && !drop_rest_of_line()) return false;
  const size_t newline = pending.find('\n');
  size_t length;
  bool over_long = false;
  if (newline != std::string::npos && newline <= MAX_LINE_LENGTH) {
    length = newline;
  } else if (pending.size() >= MAX_LINE_LENGTH) {
    length = MAX_LINE_LENGTH;
    over_long = true;
  } else if (at_end && !pending.empty()) {
    length = pending.size();  // the last line, without a newline
  } else {
    return false;
  }
  line.assign(pending, 0, length);
  pending.erase(0, over_long ? length : std::min(pending.size(), length + 1));
  if (over_long) {
    std::cout << "info string input line longer than " << MAX_LINE_LENGTH << " bytes, its rest is ignored"
              << std::endl;
    dropping = true;
    drop_rest_of_line();
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// One read of whatever is there; end of input and errors close the input.
void fill() {
  char chunk[4096];
  ssize_t n;
  do n = read(0, chunk, sizeof chunk);
  while (n < 0 && errno == EINTR);
  if (n <= 0)
    at_end = true;
  else
    pending.append(chunk, size_t(n));
}

// A short line's string takes more than its text.
size_t deferred_size(const std::string& line) { return sizeof(std::string) + line.size(); }

std::string take_deferred_line() {
  deferred_bytes -= deferred_size(deferred.front());
  std::string line = std::move(deferred.front());
  deferred.pop_front();
  return line;
}

bool readable_now() {
  for (;;) {
    fd_set descriptors;
    FD_ZERO(&descriptors);
    FD_SET(0, &descriptors);
    timeval no_wait = {0, 0};
    const int ready = select(1, &descriptors, nullptr, nullptr, &no_wait);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) {
      at_end = true;
      return false;
    }
  }
}

}  // namespace

bool read_line(std::string& line) {
  if (deferred.empty()) return wait_for_line(line);
  line = take_deferred_line();
  return true;
}

bool wait_for_line(std::string& line) {
  while (!take_line(line)) {
    if (at_end) return false;
    fill();
  }
  return true;
}

bool try_read_line(std::string& line) {
  if (take_line(line)) return true;
  if (!at_end && readable_now()) fill();
  return take_line(line);
}

const std::deque<std::string>& deferred_lines() { return deferred; }

bool defer_line(const std::string& line) {
  if (deferred_bytes + deferred_size(line) > MAX_DEFERRED_BYTES) return false;
  defer_line_past_bound(line);
  return true;
}

void defer_line_past_bound(const std::string& line) {
  deferred_bytes += deferred_size(line);
  deferred.push_back(line);
}

void drop_first_deferred_line() { take_deferred_line(); }

bool input_closed() { return at_end && pending.empty(); }

void reset_input() {
  pending.clear();
  deferred.clear();
  deferred_bytes = 0;
  at_end = false;
  dropping = false;
}
