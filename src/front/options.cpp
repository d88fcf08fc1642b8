// The option table, and the sizes it asks of the table and the threads.
#include "front/options.h"

#include <iostream>
#include <new>
#include <stdexcept>

#include "front/engine.h"

namespace {

constexpr uint64_t MEGABYTE = uint64_t(1) << 20;

const EngineOption OPTIONS[] = {
    {.name = "Hash", .type = OptionType::Spin, .spin = &EngineOptions::Hash, .min = HASH_MIN, .max = HASH_MAX},
    {.name = "Clear Hash", .type = OptionType::Button, .on_set = [](Engine& e) { e.table.clear(); }},
    {.name = "Contempt",
     .type = OptionType::Spin,
     .spin = &EngineOptions::Contempt,
     .min = CONTEMPT_MIN,
     .max = CONTEMPT_MAX},
    {.name = "Ponder", .type = OptionType::Check, .check = &EngineOptions::Ponder},
    {.name = "UCI_LimitStrength", .type = OptionType::Check, .check = &EngineOptions::UCI_LimitStrength},
    {.name = "UCI_Elo", .type = OptionType::Spin, .spin = &EngineOptions::UCI_Elo, .min = ELO_MIN, .max = ELO_MAX},
    {.name = "Threads",
     .type = OptionType::Spin,
     .spin = &EngineOptions::Threads,
     .min = THREADS_MIN,
     .max = THREADS_MAX},
    {.name = "MultiPV",
     .type = OptionType::Spin,
     .spin = &EngineOptions::MultiPV,
     .min = MULTIPV_MIN,
     .max = MULTIPV_MAX},
    {.name = "Move Overhead",
     .type = OptionType::Spin,
     .spin = &EngineOptions::Move_Overhead,
     .min = MOVE_OVERHEAD_MIN,
     .max = MOVE_OVERHEAD_MAX},
    {.name = "UCI_Chess960", .type = OptionType::Check, .check = &EngineOptions::UCI_Chess960},
};

}  // namespace

std::span<const EngineOption> engine_options() { return OPTIONS; }

void setoption_command(Engine& engine, std::istream& words) {
  set_option(engine_options(), engine.options, engine, words);
}

void apply_sizes(Engine& engine) {
  EngineOptions& options = engine.options;
  for (int32_t count = options.Threads; engine.threads.count() != options.Threads; count /= 2) {
    try {
      engine.threads.set_count(count);
      if (count != options.Threads) {
        std::cout << "info string " << options.Threads << " threads could not be started, using " << count
                  << std::endl;
        options.Threads = count;
      }
    } catch (const std::exception&) {
      if (count == THREADS_MIN) throw;
    }
  }
  for (int32_t megabytes = options.Hash;; megabytes /= 2) {
    try {
      engine.table.resize(uint64_t(megabytes) * MEGABYTE);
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
