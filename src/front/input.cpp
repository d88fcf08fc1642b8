// The one buffer over the loop's input.
#include "front/input.h"

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "front/output.h"

namespace {

// A short line's string takes more than its text.
size_t deferred_size(const std::string& line) { return sizeof(std::string) + line.size(); }

// Waits for one of the descriptors to be readable, or without waiting for a
// timeout of 0; false on an error other than an interruption.
bool wait_readable(pollfd* descriptors, int count, int timeout) {
  for (;;) {
    if (poll(descriptors, nfds_t(count), timeout) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

Wakeup::Wakeup() {
  // Non-blocking: a full pipe already holds a notice, and clear() reads until it is empty.
  if (pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
}

Wakeup::~Wakeup() {
  close(ends_[0]);
  close(ends_[1]);
}

void Wakeup::notify() {
  const char byte = 1;
  while (write(ends_[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

bool Wakeup::notified() const {
  pollfd notice{ends_[0], POLLIN, 0};
  return wait_readable(&notice, 1, 0) && notice.revents;
}

void Wakeup::clear() {
  char bytes[64];
  while (read(ends_[0], bytes, sizeof bytes) > 0) {
  }
}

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
    out_.line("info string input line longer than " + std::to_string(MAX_LINE_LENGTH) +
              " bytes, its rest is ignored");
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

Waited LineReader::wait_for_line(std::string& line, Wakeup& wakeup) {
  for (;;) {
    // Before each line: one read after the notice may hold lines sent in
    // answer to what the notice stands for, which are not this wait's.
    if (wakeup.notified()) {
      wakeup.clear();
      return Waited::WOKEN;
    }
    if (take_line(line)) return Waited::LINE;
    if (at_end_) return Waited::ENDED;
    pollfd descriptors[2] = {{descriptor_, POLLIN, 0}, {wakeup.descriptor(), POLLIN, 0}};
    if (!wait_readable(descriptors, 2, -1))
      at_end_ = true;
    else if (descriptors[0].revents)
      fill();
  }
}

bool LineReader::try_read_line(std::string& line) {
  if (take_line(line)) return true;
  pollfd input{descriptor_, POLLIN, 0};
  if (!at_end_ && (!wait_readable(&input, 1, 0) || input.revents)) fill();
  return take_line(line);
}

bool LineReader::defer_line(const std::string& line) {
  if (deferred_bytes_ + deferred_size(line) > MAX_DEFERRED_BYTES) return false;
  defer_line_past_bound(line);
  return true;
}

void LineReader::drop_deferred_line(size_t index) {
  deferred_bytes_ -= deferred_size(deferred_[index]);
  deferred_.erase(deferred_.begin() + std::ptrdiff_t(index));
}

void LineReader::defer_line_past_bound(const std::string& line) {
  deferred_bytes_ += deferred_size(line);
  deferred_.push_back(line);
}
