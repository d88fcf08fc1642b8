// The engine's standard output as the command loop and the search's thread
// share it: every line the front writes goes through here, each written
// whole, under a lock, and flushed.
#pragma once

#include <mutex>
#include <ostream>
#include <string_view>

class UciOutput {
 public:
  explicit UciOutput(std::ostream& out) : out_(out) {}
  UciOutput(const UciOutput&) = delete;
  UciOutput& operator=(const UciOutput&) = delete;

  // One line, given without its newline.
  void line(std::string_view text) {
    std::lock_guard lock(mutex_);
    out_ << text << std::endl;
  }

  // Whole lines, each ending in its newline, written together.
  void lines(std::string_view text) {
    std::lock_guard lock(mutex_);
    out_ << text << std::flush;
  }

 private:
  std::mutex mutex_;
  std::ostream& out_;
};
