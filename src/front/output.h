// The engine's standard output as the command loop and the search's thread
// share it: each line is written whole, under a lock, and flushed. The lines
// that may meet a running search's go through here; the loop's other replies
// are written while no search runs.
#pragma once

#include <mutex>
#include <ostream>
#include <string_view>

class UciOutput {
 public:
  explicit UciOutput(std::ostream& out) : out_(out) {}
  UciOutput(const UciOutput&) = delete;
  UciOutput& operator=(const UciOutput&) = delete;

  void line(std::string_view text) {
    std::lock_guard lock(mutex_);
    out_ << text << std::endl;
  }

 private:
  std::mutex mutex_;
  std::ostream& out_;
};
