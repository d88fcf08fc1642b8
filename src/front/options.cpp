// Option values and the "setoption" command.
#include "front/options.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <string>

#include "front/words.h"
#include "search/tt.h"

int32_t Hash = 16;
int32_t Contempt = 25;
bool Ponder = false;
bool UCI_LimitStrength = false;
int32_t UCI_Elo = 1500;

namespace {

constexpr uint64_t MEGABYTE = uint64_t(1) << 20;

void set_spin(const std::string& name, const std::string& word, int32_t& option, int32_t min, int32_t max) {
  int64_t value;
  if (!parse_int(word, value)) {
    std::cout << "info string " << name << " needs a number, not '" << word << "'" << std::endl;
    return;
  }
  option = int32_t(std::clamp<int64_t>(value, min, max));
}

void set_check(const std::string& name, const std::string& word, bool& option) {
  if (word == "true" || word == "false")
    option = word == "true";
  else
    std::cout << "info string " << name << " needs true or false, not '" << word << "'" << std::endl;
}

}  // namespace

void setoption_command(std::istream& words) {
  std::string word, name;
  if (!(words >> word) || word != "name") return;
  while (words >> word && word != "value") name += word;
  std::string value;
  words >> value;

  if (name == "Hash")
    set_spin(name, value, Hash, HASH_MIN, HASH_MAX);
  else if (name == "ClearHash")
    tt.clear();
  else if (name == "Contempt")
    set_spin(name, value, Contempt, CONTEMPT_MIN, CONTEMPT_MAX);
  else if (name == "Ponder")
    set_check(name, value, Ponder);
  else if (name == "UCI_LimitStrength")
    set_check(name, value, UCI_LimitStrength);
  else if (name == "UCI_Elo")
    set_spin(name, value, UCI_Elo, ELO_MIN, ELO_MAX);
}

void size_table_to_hash() {
  for (int32_t megabytes = Hash;; megabytes /= 2) {
    try {
      tt.resize(uint64_t(megabytes) * MEGABYTE);
      if (megabytes != Hash) {
        std::cout << "info string Hash " << Hash << " MB could not be allocated, using " << megabytes << " MB"
                  << std::endl;
        Hash = megabytes;
      }
      return;
    } catch (const std::bad_alloc&) {
      if (megabytes == HASH_MIN) throw;
    }
  }
}
