// The option table, and the sizes it asks of the table and the threads.
#include "front/options.h"

#include <string>

#include "front/session.h"
#include "front/words.h"
#include "platform/platform.h"
#include "search/tablebase.h"

namespace {

// Folder names are longer than the words of commands.
constexpr size_t SHOWN_FOLDER_LENGTH = 256;

// Loads the tables of the path at once, naming each folder that gives none.
void load_syzygy(UciSession& session) {
  const std::string& path = session.options.syzygy_path;
  // What the library writes while it loads (its own complaints about files,
  // the errors of unmapping the tables it drops) is kept off the engine's
  // streams, so that the GUI hears of the tables in the engine's words.
  const TableLoad load = [&] {
    const platform::StandardStreamsSilenced silenced;
    return session.engine.load_tablebases(path);
  }();
  UciOutput& out = session.out;
  const auto named = [](const std::string& name) { return "'" + shown(name, SHOWN_FOLDER_LENGTH) + "'"; };
  for (const std::string& folder : load.missing_folders) out.line("info string SyzygyPath: no folder " + named(folder));
  for (const std::string& folder : load.empty_folders) out.line("info string SyzygyPath: no tables in " + named(folder));
  for (const RefusedTable& folder : load.unreadable_folders)
    out.line("info string SyzygyPath: " + named(folder.file) + " left out: " + folder.fault);
  for (const RefusedTable& table : load.refused)
    out.line("info string SyzygyPath: " + named(table.file) + " left out: " + table.fault);
  if (!load.link_fault.empty()) out.line("info string SyzygyPath: " + load.link_fault);
  if (path.empty())
    out.line("info string Syzygy tables unloaded");
  else if (load.largest == 0)
    out.line("info string Syzygy: no tables found, none loaded");
  else
    out.line("info string Syzygy: " + std::to_string(load.wdl_tables) + " win/draw/loss and " +
             std::to_string(load.dtz_tables) + " distance-to-zero tables, up to " + std::to_string(load.largest) +
             " pieces");
}

const EngineOption OPTIONS[] = {
    {.name = "Hash", .type = OptionType::Spin, .spin = &EngineOptions::hash, .min = HASH_MIN, .max = HASH_MAX},
    {.name = "Clear Hash", .type = OptionType::Button, .on_set = [](UciSession& s) { s.engine.clear_table(); }},
    {.name = "Contempt",
     .type = OptionType::Spin,
     .spin = &EngineOptions::contempt,
     .min = CONTEMPT_MIN,
     .max = CONTEMPT_MAX},
    {.name = "Ponder", .type = OptionType::Check, .check = &EngineOptions::ponder},
    {.name = "UCI_LimitStrength", .type = OptionType::Check, .check = &EngineOptions::limit_strength},
    {.name = "UCI_Elo", .type = OptionType::Spin, .spin = &EngineOptions::elo, .min = ELO_MIN, .max = ELO_MAX},
    {.name = "Threads",
     .type = OptionType::Spin,
     .spin = &EngineOptions::threads,
     .min = THREADS_MIN,
     .max = THREADS_MAX},
    {.name = "MultiPV",
     .type = OptionType::Spin,
     .spin = &EngineOptions::multipv,
     .min = MULTIPV_MIN,
     .max = MULTIPV_MAX},
    {.name = "Move Overhead",
     .type = OptionType::Spin,
     .spin = &EngineOptions::move_overhead,
     .min = MOVE_OVERHEAD_MIN,
     .max = MOVE_OVERHEAD_MAX},
    {.name = "UCI_Chess960", .type = OptionType::Check, .check = &EngineOptions::chess960},
    {.name = "UCI_AnalyseMode", .type = OptionType::Check, .check = &EngineOptions::analyse_mode},
    {.name = "UCI_ShowWDL", .type = OptionType::Check, .check = &EngineOptions::show_wdl},
    // The tablebase options stay last: a build without the library leaves them out.
    {.name = "SyzygyPath", .type = OptionType::String, .text = &EngineOptions::syzygy_path, .on_set = load_syzygy},
    {.name = "SyzygyProbeDepth",
     .type = OptionType::Spin,
     .spin = &EngineOptions::syzygy_probe_depth,
     .min = SYZYGY_PROBE_DEPTH_MIN,
     .max = SYZYGY_PROBE_DEPTH_MAX},
    {.name = "Syzygy50MoveRule", .type = OptionType::Check, .check = &EngineOptions::syzygy_50_move_rule},
    {.name = "SyzygyProbeLimit",
     .type = OptionType::Spin,
     .spin = &EngineOptions::syzygy_probe_limit,
     .min = SYZYGY_PROBE_LIMIT_MIN,
     .max = SYZYGY_PROBE_LIMIT_MAX},
};
constexpr size_t SYZYGY_OPTIONS = 4;

}  // namespace

std::span<const EngineOption> engine_options() {
  const std::span<const EngineOption> all = OPTIONS;
  return tablebases_supported() ? all : all.first(all.size() - SYZYGY_OPTIONS);
}

void setoption_command(UciSession& session, std::istream& words) {
  set_option(engine_options(), session.options, session, session.out, words);
  session.engine.configure(session.options);
}

void apply_sizes(UciSession& session) {
  EngineOptions& options = session.options;
  const EngineSizes got = session.engine.resize({.hash_mb = options.hash, .threads = options.threads});
  if (got.threads != options.threads) {
    session.out.line("info string " + std::to_string(options.threads) + " threads could not be started, using " +
                     std::to_string(got.threads));
    options.threads = got.threads;
  }
  if (got.hash_mb != options.hash) {
    session.out.line("info string Hash " + std::to_string(options.hash) + " MB could not be allocated, using " +
                     std::to_string(got.hash_mb) + " MB");
    options.hash = got.hash_mb;
  }
}
