// The one buffer over the loop's input.
#include "front/input.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <iostream>

namespace {

// A short line's string takes more than its text.
size_t deferred_size(const std::string& line) { return sizeof(std::string) + line.size(); }

}  // namespace

// Drops what is left of an over-long line; true once its newline is reached.
bool LineReader::drop_rest_of_line() {
  const size_t newline = pending_.find('\n');
  pending_.erase(0, newline == std::string::npos ? pending_.size() : newline + 1);
  dropping_ = newline == std::string::npos && !at_end_;
  return !dropping_;
}

bool LineReader::take_line(std::string& line) {
  if (dropping_ && !drop_rest_of_line()) return false;
  const size_t newline = pending_.find('\n');
  size_t length;
  bool over_long = false;
  if (newline != std::string::npos && newline <= MAX_LINE_LENGTH) {
    length = newline;
  } else if (pending_.size() >= MAX_LINE_LENGTH) {
    length = MAX_LINE_LENGTH;
    over_long = true;
  } else if (at_end_ && !pending_.empty()) {
    length = pending_.size();  // the last line, without a newline
  } else {
    return false;
  }
  line.assign(pending_, 0, length);
  pending_.erase(0, over_long ? length : std::min(pending_.size(), length + 1));
  if (over_long) {
    std::cout << "info string input line longer than " << MAX_LINE_LENGTH << " bytes, its rest is ignored"
              << std::endl;
    dropping_ = true;
    drop_rest_of_line();
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// One read of whatever is there; end of input and errors close the input.
void LineReader::fill() {
  char chunk[4096];
  ssize_t n;
  do n = read(descriptor_, chunk, sizeof chunk);
  while (n < 0 && errno == EINTR);
  if (n <= 0)
    at_end_ = true;
  else
    pending_.append(chunk, size_t(n));
}

std::string LineReader::take_deferred_line() {
  deferred_bytes_ -= deferred_size(deferred_.front());
  std::string line = std::move(deferred_.front());
  deferred_.pop_front();
  return line;
}

bool LineReader::readable_now() {
  for (;;) {
    pollfd input{descriptor_, POLLIN, 0};
    const int ready = poll(&input, 1, 0);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) {
      at_end_ = true;
      return false;
    }
  }
}

bool LineReader::read_line(std::string& line) {
  if (deferred_.empty()) return wait_for_line(line);
  line = take_deferred_line();
  return true;
}

bool LineReader::wait_for_line(std::string& line) {
  while (!take_line(line)) {
    if (at_end_) return false;
    fill();
  }
  return true;
}

bool LineReader::try_read_line(std::string& line) {
  if (take_line(line)) return true;
  if (!at_end_ && readable_now()) fill();
  return take_line(line);
}

bool LineReader::defer_line(const std::string& line) {
  if (deferred_bytes_ + deferred_size(line) > MAX_DEFERRED_BYTES) return false;
  defer_line_past_bound(line);
  return true;
}

void LineReader::defer_line_past_bound(const std::string& line) {
  deferred_bytes_ += deferred_size(line);
  deferred_.push_back(line);
}
