// The command loop's input, read through one buffer of its own: the loop
// takes its lines from it whether a command runs or not, so no line is ever
// read twice or lost, and lines that arrived in one write are all seen at
// once.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <deque>
#include <string>

class UciOutput;

// Longer lines are cut here and the rest, up to the newline, is dropped, so
// that hostile input cannot grow the buffer without end.
constexpr size_t MAX_LINE_LENGTH = size_t(1) << 24;

// What the lines kept while a command runs may take, each line counting its
// text and its string: room for long "position" commands, not for a flood.
constexpr size_t MAX_DEFERRED_BYTES = size_t(1) << 22;

// Wakes the command loop from its wait for input: notify() may be called
// from any thread, and a notice given before the wait is not lost.
class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  void notify();
  bool notified() const;
  // Forgets the notices given so far.
  void clear();
  // Readable while a notice is pending.
  int descriptor() const { return ends_[0]; }

 private:
  int ends_[2];
};

// What a wait for a line of new input ended with.
enum class Waited { LINE, WOKEN, ENDED };

class LineReader {
 public:
  // An over-long line is reported on `out`.
  explicit LineReader(UciOutput& out, int descriptor = STDIN_FILENO) : out_(out), descriptor_(descriptor) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Waits for a whole line (without its newline); false at end of input or
  // on a read error once nothing is left. Deferred lines come first.
  bool read_line(std::string& line);

  // Waits for a whole line of new input, passing over deferred lines; false
  // at end of input or on a read error once nothing is left.
  bool wait_for_line(std::string& line);

  // As wait_for_line(), but also ends when the wake-up is notified, which
  // it then clears. Once it is, no line is taken: lines that arrive after
  // the notice may answer what it stands for.
  Waited wait_for_line(std::string& line, Wakeup& wakeup);

  // A whole line of new input if one is there without waiting, else false.
  bool try_read_line(std::string& line);

  // Lines read while a command ran, kept for the command loop, oldest first.
  const std::deque<std::string>& deferred_lines() const { return deferred_; }
  // Keeps the line unless that would pass MAX_DEFERRED_BYTES; false when it was dropped.
  bool defer_line(const std::string& line);
  // Keeps the line past the bound too: for the few lines that must not be
  // lost, which the caller keeps from piling up.
  void defer_line_past_bound(const std::string& line);
  // Drops the kept line at `index`, counting from the oldest.
  void drop_deferred_line(size_t index);

  // The input has ended, or failed, and every whole line has been taken.
  bool closed() const { return at_end_ && pending_.empty(); }

 private:
  bool take_line(std::string& line);
  bool drop_rest_of_line();
  void fill();
  std::string take_deferred_line();

  UciOutput& out_;
  const int descriptor_;
  std::string pending_;
  std::deque<std::string> deferred_;
  size_t deferred_bytes_ = 0;  // what the deferred lines take, as MAX_DEFERRED_BYTES counts it
  bool at_end_ = false;
  // The head of an over-long line has been taken; its rest is being dropped.
  bool dropping_ = false;
};
