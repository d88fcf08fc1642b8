// Reading the program's replies in the protocol tests.
#pragma once

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Cuts the engine's output into lines and searches them by prefix or keyword, for replies that
// vary too much to be compared whole.
inline bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

inline int count_lines_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& line : lines) n += starts_with(line, prefix);
  return n;
}

inline bool has_line_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  return count_lines_starting(lines, prefix) > 0;
}

// The number after the word `key` in a line, or -1.
inline long long field(const std::string& line, const std::string& key) {
  // Whole words are compared, so `depth` does not stop at `seldepth`. The first match counts:
  // `nodes` in `info depth 6 nodes 900` gives 900.
  std::istringstream words(line);
  for (std::string w; words >> w;)
    if (w == key && words >> w) return std::stoll(w);
  return -1;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  // A final newline adds no empty line, and empty text gives no lines.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
