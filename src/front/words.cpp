/*
 * Reads words and numbers out of command text and makes words fit to print; the functions share no
 * state.
 */
#include "front/words.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

bool parse_int(const std::string& word, int64_t& value) {
  const char* first = word.data();
  const char* const last = first + word.size();
  // from_chars() takes a minus but no plus, so a plus is skipped here; "+-5" and a lone "+" keep
  // theirs and fail.
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (end != last || first == last) return false;
  // from_chars() has passed all the digits but left value unset, so "99999999999999999999" gets
  // through the check above and becomes the maximum.
  if (error == std::errc::result_out_of_range) {
    value = *first == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return true;
  }
  return error == std::errc();
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // std::equal rather than the ranges one, which emscripten's libc++ lacks.
  const auto same = [](char x, char y) {
    // tolower() is undefined for a negative char, hence the casts.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

std::string first_word(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  return word;
}

std::string rest_of_line(std::istream& words) {
  std::string rest;
  std::getline(words, rest);
  const auto is_space = [](unsigned char c) { return std::isspace(c) != 0; };
  const auto first = std::find_if_not(rest.begin(), rest.end(), is_space);
  // For blank text first is the end and last the beginning, so the test below yields an empty
  // string.
  const auto last = std::find_if_not(rest.rbegin(), rest.rend(), is_space).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string shown(std::string_view word, size_t room) {
  std::string text(word.substr(0, room));
  for (char& c : text)
    if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
  return word.size() > room ? text + "..." : text;
}
