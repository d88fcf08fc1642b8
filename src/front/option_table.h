// UCI options described by one table: the reply to "uci" and "setoption"
// both read it, so an option is declared in one place. The values live in a
// record of the caller's; its default-constructed state holds the defaults.
// What setting an option does at once acts on a context of the caller's.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "front/output.h"
#include "front/words.h"

enum class OptionType { Check, Spin, Combo, Button, String };

template <typename Record, typename Context = Record>
struct UciOption {
  const char* name;  // as announced; "setoption" matches it word by word, in any case
  OptionType type;
  // The field the option sets: the one of its type (none for a button).
  bool Record::*check = nullptr;
  int32_t Record::*spin = nullptr;
  std::string Record::*text = nullptr;  // string and combo
  int32_t min = 0, max = 0;             // spin
  std::span<const char* const> choices = {};  // combo
  // What setting it does at once, beyond storing the value.
  void (*on_set)(Context&) = nullptr;
};

// The text UCI uses for an empty string value.
inline constexpr std::string_view EMPTY_STRING_VALUE = "<empty>";

namespace option_detail {

inline std::vector<std::string> words_of(std::string_view text) {
  std::istringstream stream{std::string(text)};
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

inline bool names_match(const std::vector<std::string>& words, std::string_view name) {
  const std::vector<std::string> name_words = words_of(name);
  if (words.size() != name_words.size()) return false;
  for (size_t i = 0; i < words.size(); ++i)
    if (!equal_ignoring_case(words[i], name_words[i])) return false;
  return true;
}

inline std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Stores the value text in the option's field; false when it does not read
// as the option's type, leaving the field as it was.
template <typename Record, typename Context>
bool store(const UciOption<Record, Context>& option, Record& values, const std::string& value) {
  switch (option.type) {
    case OptionType::Check:
      if (!equal_ignoring_case(value, "true") && !equal_ignoring_case(value, "false")) return false;
      values.*option.check = equal_ignoring_case(value, "true");
      return true;
    case OptionType::Spin: {
      int64_t number;
      if (!parse_int(value, number)) return false;
      values.*option.spin = int32_t(std::clamp<int64_t>(number, option.min, option.max));
      return true;
    }
    case OptionType::Combo:
      for (const char* choice : option.choices)
        if (equal_ignoring_case(value, choice)) {
          values.*option.text = choice;
          return true;
        }
      return false;
    case OptionType::String:
      values.*option.text = value == EMPTY_STRING_VALUE ? std::string() : value;
      return true;
    case OptionType::Button:
      return true;
  }
  return false;
}

inline const char* expected_value(OptionType type) {
  switch (type) {
    case OptionType::Check: return "true or false";
    case OptionType::Spin: return "a number";
    case OptionType::Combo: return "one of its choices";
    default: return "a value";
  }
}

}  // namespace option_detail

// One "option name ..." line per entry, each with the record's default.
template <typename Record, typename Context>
void print_option_lines(std::ostream& out, std::span<const UciOption<Record, Context>> table) {
  static const Record defaults{};
  for (const UciOption<Record, Context>& option : table) {
    out << "option name " << option.name << " type ";
    switch (option.type) {
      case OptionType::Check:
        out << "check default " << (defaults.*option.check ? "true" : "false");
        break;
      case OptionType::Spin:
        out << "spin default " << defaults.*option.spin << " min " << option.min << " max " << option.max;
        break;
      case OptionType::Combo:
        out << "combo default " << defaults.*option.text;
        for (const char* choice : option.choices) out << " var " << choice;
        break;
      case OptionType::Button:
        out << "button";
        break;
      case OptionType::String: {
        const std::string& text = defaults.*option.text;
        out << "string default " << (text.empty() ? EMPTY_STRING_VALUE : std::string_view(text));
        break;
      }
    }
    out << '\n';
  }
}

// The words after "setoption": "name", the name's words, then "value" and the
// value (for a string option the rest of the line). Spin values outside the
// range are clamped to it; an unknown name or a value that does not read
// changes nothing and is named in one info line on `out`.
template <typename Record, typename Context>
void set_option(std::span<const UciOption<Record, Context>> table, Record& values, Context& context, UciOutput& out,
                std::istream& words) {
  std::string word;
  if (!(words >> word) || word != "name") {
    out.line("info string setoption needs a name");
    return;
  }
  std::vector<std::string> name;
  bool has_value = false;
  while (words >> word) {
    if (word == "value") {
      has_value = true;
      break;
    }
    name.push_back(word);
  }
  const UciOption<Record, Context>* option = nullptr;
  for (const UciOption<Record, Context>& entry : table)
    if (option_detail::names_match(name, entry.name)) option = &entry;
  if (!option) {
    out.line("info string unknown option '" + shown(option_detail::joined(name)) + "'");
    return;
  }

  std::string value;
  if (option->type == OptionType::String)
    value = rest_of_line(words);
  else if (has_value)
    words >> value;
  const bool needs_value = option->type != OptionType::Button && option->type != OptionType::String;
  if ((needs_value && value.empty()) || !option_detail::store(*option, values, value)) {
    out.line("info string " + std::string(option->name) + " needs " + option_detail::expected_value(option->type) +
             ", not '" + shown(value) + "'");
    return;
  }
  if (option->on_set) option->on_set(context);
}
