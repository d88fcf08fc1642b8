#include "front/words.h"

#include <charconv>

bool parse_int(const std::string& word, int64_t& value) {
  const char* first = word.data();
  const char* const last = first + word.size();
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (end != last || first == last) return false;
  if (error == std::errc::result_out_of_range) {
    value = *first == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return true;
  }
  return error == std::errc();
}
