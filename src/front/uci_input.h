// The command loop's input, as one unit: the lines the GUI sends, read
// through the platform's channel whether a command runs or not, so that no
// line is read twice or lost; the lines kept while a command runs, to run in
// order once it is over; the "stop" and "ponderhit" that belong to a kept
// "go"; and the search's notice that it has answered.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "platform/platform.h"

class UciOutput;

// Longer lines are cut here and the rest, up to the newline, is dropped, so
// that hostile input cannot grow the buffer without end.
constexpr size_t MAX_LINE_LENGTH = size_t(1) << 24;

// What the lines kept while a command runs may take, each line counting its
// text and its string: room for long "position" commands, not for a flood.
constexpr size_t MAX_DEFERRED_BYTES = size_t(1) << 22;

// What a line that arrives while a command runs asks of it.
enum class BusyAction { NONE, STOP, PONDERHIT, QUIT };

// The running search as the input acts on it.
class SearchControl {
 public:
  virtual void stop() = 0;
  virtual void ponderhit() = 0;

 protected:
  ~SearchControl() = default;
};

class UciInput {
 public:
  // An over-long line and the lines dropped past the bound are reported on `out`.
  explicit UciInput(UciOutput& out, int descriptor = platform::STANDARD_INPUT);
  UciInput(const UciInput&) = delete;
  UciInput& operator=(const UciInput&) = delete;

  // The next command to run (without its newline): the oldest kept line, else
  // a line of new input, waiting for it; false once the input has ended and
  // every line has been taken.
  bool next_command(std::string& line);

  // Follows the search just started until it has answered: first the "stop"
  // and "ponderhit" kept for its "go", then the new input as it comes, each
  // line through busy_line(). At the end of input a search that ends by
  // itself (`ends_by_itself`, and not pondering) runs on and one that waits
  // for "stop" is stopped; the kept lines then run. False after "quit", which
  // stops the search at once: the program is to end.
  bool follow_search(SearchControl& search, bool ends_by_itself, bool pondering);

  // For a command that looks at the input between its steps, without
  // waiting (a count): takes the lines there are. STOP after "stop" and at
  // the end of input, for nobody is left to stop it; QUIT after "quit".
  BusyAction look_while_counting();

  // Takes one line that arrived while a command runs (or while its answer
  // waits). "quit" ends the command at once, and then the program; "isready"
  // is answered at once. "stop" and "ponderhit" act at once, and belong to the
  // latest kept "go" too: they are kept for it, once each, so that the search
  // it starts gets them whatever lines stand between. Any other line is kept,
  // to run in order once the command is over, while the kept lines have room;
  // the first dropped one is reported.
  BusyAction busy_line(const std::string& line);

  // The search has its answer: given from the search's thread just before the
  // "bestmove" line, so that a line the GUI sends in reply is never taken for
  // one of the search's.
  void search_answered() { channel_.notify(); }
  // Forgets an answer given before: for a new search, before it starts.
  void forget_answer() { channel_.take_notice(); }

  // Lines kept while a command ran, oldest first.
  const std::deque<std::string>& kept_lines() const { return kept_; }

 private:
  // What a wait for a line of new input ended with.
  enum class Waited { LINE, ANSWERED, ENDED };
  Waited wait_during_search(std::string& line);
  bool take_line(std::string& line);
  bool drop_rest_of_line();
  // Keeps the line unless that would pass MAX_DEFERRED_BYTES; false when it was dropped.
  bool keep(const std::string& line);
  // Keeps the line past the bound too: for the few lines that must not be
  // lost, of which busy_line() keeps one of each for a "go".
  void keep_past_bound(const std::string& line);
  void drop_kept(size_t index);

  UciOutput& out_;
  platform::InputChannel channel_;
  std::string pending_;  // read and not yet taken as lines
  size_t scanned_ = 0;   // the bytes of pending_ before this hold no newline
  bool at_end_ = false;
  // The head of an over-long line has been taken; its rest is being dropped.
  bool dropping_ = false;

  std::deque<std::string> kept_;
  size_t kept_bytes_ = 0;  // what the kept lines take, as MAX_DEFERRED_BYTES counts it
  // What the kept lines leave waiting: how many "go" are kept, and whether a
  // "stop" and a "ponderhit" are kept for the latest one.
  size_t kept_goes_ = 0;
  bool stop_kept_ = false;
  bool ponderhit_kept_ = false;
  // Lines have been dropped since the kept lines last had room made.
  bool drop_reported_ = false;
};
