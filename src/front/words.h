// The words of a command: numbers, names compared without regard to case,
// and words as an info line may show them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <istream>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

// An optionally signed decimal filling the whole word; values beyond the
// 64-bit range saturate.
bool parse_int(const std::string& word, int64_t& value);

// Reads the next word into `field` as a number clamped to the field's range.
// A missing word or one that is no number leaves the field as it was and
// fails the stream, which ends the reading of the command.
template <typename T>
bool read_number(std::istream& words, T& field) {
  std::string word;
  int64_t value;
  if (!(words >> word) || !parse_int(word, value)) {
    words.setstate(std::ios::failbit);
    return false;
  }
  if constexpr (std::is_unsigned_v<T>)
    field = T(std::max<int64_t>(value, 0));
  else
    field = T(std::clamp<int64_t>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  return true;
}

// ASCII letters compared without regard to case, as UCI compares option names.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// The line's first word, or nothing for a line of white space.
std::string first_word(const std::string& line);

// The rest of the stream with the white space around it trimmed.
std::string rest_of_line(std::istream& words);

// Words as an info line may show them: at most `room` characters and then
// "...", without control bytes.
constexpr size_t SHOWN_WORD_LENGTH = 16;
std::string shown(std::string_view word, size_t room = SHOWN_WORD_LENGTH);
