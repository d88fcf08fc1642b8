// The one buffer over descriptor 0.
#include "front/input.h"

#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>

namespace {

// A longer run of bytes without a newline is cut into lines of this size, so
// that hostile input cannot grow the buffer without end.
constexpr size_t MAX_LINE_LENGTH = 1 << 24;

std::string pending;
std::deque<std::string> deferred;
bool at_end = false;

bool take_line(std::string& line) {
  const size_t newline = pending.find('\n');
  size_t length = newline;
  if (newline == std::string::npos) {
    if (pending.size() < MAX_LINE_LENGTH && !(at_end && !pending.empty())) return false;
    length = std::min(pending.size(), MAX_LINE_LENGTH);
  }
  line.assign(pending, 0, length);
  pending.erase(0, newline == length ? length + 1 : length);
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
  line = std::move(deferred.front());
  deferred.pop_front();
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

void defer_line(const std::string& line) { deferred.push_back(line); }

bool input_closed() { return at_end && pending.empty(); }

void reset_input() {
  pending.clear();
  deferred.clear();
  at_end = false;
}
