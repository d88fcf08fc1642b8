// The program the protocol tests drive: the engine built beside them, or the
// command that KELVARIN_ENGINE names, its words split at spaces, such as
// "wine build-win/kelvarin.exe" for the Windows engine under wine. A cross
// build's engine runs through the emulator its build names (KELVARIN_RUNNER).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "search/tablebase.h"

inline std::vector<std::string> words_of(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

inline std::vector<std::string> engine_command() {
  const char* named = std::getenv("KELVARIN_ENGINE");
  if (named && *named) return words_of(named);
#ifdef KELVARIN_RUNNER
  std::vector<std::string> words = words_of(KELVARIN_RUNNER);
  words.push_back(KELVARIN_BINARY);
  return words;
#else
  return {KELVARIN_BINARY};
#endif
}

// Whether the engine runs through another program, which the tests cannot
// give the engine's own limits or signals.
inline bool engine_runs_through_another_program() { return engine_command().size() > 1; }

// The tests that pipe the program's input through a POSIX shell cannot run
// on Windows: the Linux tests run them against kelvarin.exe under wine.
#ifdef _WIN32
#define SKIP_WITHOUT_A_POSIX_SHELL() \
  GTEST_SKIP() << "pipes the program's input through a POSIX shell: run by the Linux tests against kelvarin.exe under wine"
#else
#define SKIP_WITHOUT_A_POSIX_SHELL() static_cast<void>(0)
#endif

// The command as a shell reads it, each word quoted.
inline std::string engine_shell_command() {
  std::string text;
  for (const std::string& word : engine_command()) text += (text.empty() ? "'" : " '") + word + "'";
  return text;
}

// Whether the engine driven is the Windows one, run under wine.
inline bool engine_is_windows() {
  const std::vector<std::string> command = engine_command();
  const std::string& program = command.back();
  return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

// The first line a shell command prints, without its line end.
inline std::string shell_line(const std::string& command) {
  FILE* reply = popen(command.c_str(), "r");
  if (!reply) return {};
  char buffer[4096];
  std::string line = fgets(buffer, sizeof buffer, reply) ? buffer : "";
  pclose(reply);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// Whether the engine driven announces the tablebase options: the tests' own
// build may have the library where the engine driven has not.
inline bool engine_has_tablebases() {
  if (!engine_runs_through_another_program()) return tablebases_supported();
  static const bool announced = [] {
    FILE* reply = popen(("printf 'uci\\nquit\\n' | " + engine_shell_command()).c_str(), "r");
    if (!reply) return false;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, reply)) > 0;) text.append(buffer, n);
    pclose(reply);
    return text.find("option name SyzygyPath ") != std::string::npos;
  }();
  return announced;
}
