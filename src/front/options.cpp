// The option table and sizing the transposition table.
#include "front/options.h"

#include <iostream>
#include <new>

#include "search/tt.h"

namespace {

constexpr uint64_t MEGABYTE = uint64_t(1) << 20;

using Option = UciOption<EngineOptions>;

const Option OPTIONS[] = {
    {.name = "Hash", .type = OptionType::Spin, .spin = &EngineOptions::Hash, .min = HASH_MIN, .max = HASH_MAX},
    {.name = "Clear Hash", .type = OptionType::Button, .on_set = [](EngineOptions&) { tt.clear(); }},
    {.name = "Contempt",
     .type = OptionType::Spin,
     .spin = &EngineOptions::Contempt,
     .min = CONTEMPT_MIN,
     .max = CONTEMPT_MAX},
    {.name = "Ponder", .type = OptionType::Check, .check = &EngineOptions::Ponder},
    {.name = "UCI_LimitStrength", .type = OptionType::Check, .check = &EngineOptions::UCI_LimitStrength},
    {.name = "UCI_Elo", .type = OptionType::Spin, .spin = &EngineOptions::UCI_Elo, .min = ELO_MIN, .max = ELO_MAX},
};

}  // namespace

std::span<const UciOption<EngineOptions>> engine_options() { return OPTIONS; }

void setoption_command(EngineOptions& options, std::istream& words) { set_option(engine_options(), options, words); }

void size_table_to_hash(EngineOptions& options) {
  for (int32_t megabytes = options.Hash;; megabytes /= 2) {
    try {
      tt.resize(uint64_t(megabytes) * MEGABYTE);
      if (megabytes != options.Hash) {
        std::cout << "info string Hash " << options.Hash << " MB could not be allocated, using " << megabytes
                  << " MB" << std::endl;
        options.Hash = megabytes;
      }
      return;
    } catch (const std::bad_alloc&) {
      if (megabytes == HASH_MIN) throw;
    }
  }
}
