// The command loop's input: its lines, those kept while a command runs, and
// what they ask of the command.
#include "front/uci_input.h"

#include <algorithm>
#include <string>

#include "front/output.h"
#include "front/words.h"

namespace {

// A short line's string takes more than its text.
size_t kept_size(const std::string& line) { return sizeof(std::string) + line.size(); }

}  // namespace

UciInput::UciInput(UciOutput& out, int descriptor) : out_(out), channel_(descriptor) {}

// Drops what is left of an over-long line; true once its newline is reached.
bool UciInput::drop_rest_of_line() {
  const size_t newline = pending_.find('\n');
  pending_.erase(0, newline == std::string::npos ? pending_.size() : newline + 1);
  scanned_ = 0;
  dropping_ = newline == std::string::npos && !at_end_;
  return !dropping_;
}

bool UciInput::take_line(std::string& line) {
  if (dropping_ && !drop_rest_of_line()) return false;
  const size_t newline = pending_.find('\n', scanned_);
  // A long line arrives in many reads: each looks at its new bytes alone.
  if (newline == std::string::npos) scanned_ = pending_.size();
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
  scanned_ = 0;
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

bool UciInput::next_command(std::string& line) {
  // Each command reports its own dropped lines.
  drop_reported_ = false;
  if (!kept_.empty()) {
    kept_bytes_ -= kept_size(kept_.front());
    line = std::move(kept_.front());
    kept_.pop_front();
    // The flags are the latest kept "go"'s: they go with the last one.
    if (first_word(line) == "go" && --kept_goes_ == 0) stop_kept_ = ponderhit_kept_ = false;
    return true;
  }
  while (!take_line(line)) {
    if (at_end_) return false;
    at_end_ = channel_.read(pending_, platform::Wait::FOR_INPUT) == platform::Got::ENDED;
  }
  return true;
}

UciInput::Waited UciInput::wait_during_search(std::string& line) {
  for (;;) {
    // Before each line: one read after the answer may hold lines sent in
    // reply to it, which are not the search's.
    if (channel_.take_notice()) return Waited::ANSWERED;
    if (take_line(line)) return Waited::LINE;
    if (at_end_) return Waited::ENDED;
    at_end_ = channel_.read(pending_, platform::Wait::FOR_INPUT_OR_NOTICE) == platform::Got::ENDED;
  }
}

bool UciInput::follow_search(SearchControl& search, bool ends_by_itself, bool pondering) {
  // The "stop" and "ponderhit" kept before the next "go" belong to this one;
  // the lines between them stay, in order.
  bool stop = false, ponderhit = false;
  for (size_t i = 0; i < kept_.size();) {
    const std::string command = first_word(kept_[i]);
    if (command == "go") break;
    if (command == "stop" || command == "ponderhit") {
      (command == "stop" ? stop : ponderhit) = true;
      drop_kept(i);
    } else {
      ++i;
    }
  }
  if (ponderhit) {
    search.ponderhit();
    pondering = false;
  }
  if (stop) search.stop();

  std::string line;
  for (;;) {
    const Waited waited = wait_during_search(line);
    if (waited == Waited::ANSWERED) return true;
    if (waited == Waited::ENDED) {
      if (!ends_by_itself || pondering) search.stop();
      return true;
    }
    switch (busy_line(line)) {
      case BusyAction::STOP: search.stop(); break;
      case BusyAction::PONDERHIT:
        search.ponderhit();
        pondering = false;
        break;
      case BusyAction::QUIT: search.stop(); return false;
      case BusyAction::NONE: break;
    }
  }
}

BusyAction UciInput::look_while_counting() {
  std::string line;
  for (;;) {
    if (!take_line(line)) {
      if (!at_end_) {
        const platform::Got got = channel_.read(pending_, platform::Wait::NO);
        at_end_ = got == platform::Got::ENDED;
      }
      if (!take_line(line)) return at_end_ ? BusyAction::STOP : BusyAction::NONE;
    }
    const BusyAction action = busy_line(line);
    if (action == BusyAction::STOP || action == BusyAction::QUIT) return action;
  }
}

BusyAction UciInput::busy_line(const std::string& line) {
  const std::string command = first_word(line);
  if (command == "quit") return BusyAction::QUIT;
  if (command == "isready") {
    // The table keeps its size until the command is over.
    out_.line("readyok");
  } else if (command == "stop") {
    // Past a kept "stop" the latest kept "go" needs nothing more.
    if (kept_goes_ && !stop_kept_) keep_past_bound(line);
    stop_kept_ = kept_goes_ > 0;
    return BusyAction::STOP;
  } else if (command == "ponderhit") {
    if (kept_goes_ && !stop_kept_ && !ponderhit_kept_) keep_past_bound(line);
    ponderhit_kept_ = kept_goes_ > 0;
    return BusyAction::PONDERHIT;
  } else if (keep(line)) {
    if (command == "go") {
      ++kept_goes_;
      stop_kept_ = ponderhit_kept_ = false;
    }
  } else if (!drop_reported_) {
    out_.line("info string more than " + std::to_string(MAX_DEFERRED_BYTES) +
              " bytes of input arrived during the command: later lines are dropped, but not stop, ponderhit, "
              "isready or quit");
    drop_reported_ = true;
  }
  return BusyAction::NONE;
}

bool UciInput::keep(const std::string& line) {
  if (kept_bytes_ + kept_size(line) > MAX_DEFERRED_BYTES) return false;
  keep_past_bound(line);
  return true;
}

void UciInput::keep_past_bound(const std::string& line) {
  kept_bytes_ += kept_size(line);
  kept_.push_back(line);
}

void UciInput::drop_kept(size_t index) {
  kept_bytes_ -= kept_size(kept_[index]);
  kept_.erase(kept_.begin() + std::ptrdiff_t(index));
}
