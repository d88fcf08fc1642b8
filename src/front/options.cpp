// The option table, and the sizes it asks of the table and the threads.
#include "front/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "front/session.h"
#include "front/words.h"
#include "search/tablebase.h"

namespace {

// Folder names are longer than the words of commands.
constexpr size_t SHOWN_FOLDER_LENGTH = 256;

// Keeps what the tablebase library writes while it loads (its own complaints
// about files, the errors of unmapping the tables it drops) off the engine's
// output and error streams, so that the GUI hears of the tables in the
// engine's words.
class LibraryOutputSilenced {
 public:
  LibraryOutputSilenced() {
    // Text already buffered must leave before the descriptors move, or what the engine wrote
    // earlier would end in /dev/null too.
    std::cout.flush();
    std::fflush(nullptr);
    const int null = open("/dev/null", O_WRONLY);
    for (int i = 0; i < 2; ++i) {
      saved_[i] = dup(STREAMS[i]);
      // A stream is turned away only when there is both somewhere to send it and a saved copy to
      // bring it back. If either call failed, it stays as it was and the library's text shows.
      if (null >= 0 && saved_[i] >= 0) dup2(null, STREAMS[i]);
    }
    // The duplicates made by dup2 keep the device open, so this descriptor is no longer needed.
    if (null >= 0) close(null);
  }
  ~LibraryOutputSilenced() {
    // Whatever the library left in C's buffers has to be written while the descriptors still lead
    // to /dev/null; after the loop it would reach the GUI.
    std::fflush(nullptr);
    for (int i = 0; i < 2; ++i) {
      // A negative copy means that dup failed, so this stream was not redirected and there is
      // nothing to restore.
      if (saved_[i] < 0) continue;
      dup2(saved_[i], STREAMS[i]);
      // dup2 has put the stream back; without this close, each setting of the path would leak two
      // descriptors.
      close(saved_[i]);
    }
  }
  // A copy would restore and close the same saved descriptors a second time.
  LibraryOutputSilenced(const LibraryOutputSilenced&) = delete;
  LibraryOutputSilenced& operator=(const LibraryOutputSilenced&) = delete;

 private:
  // The redirection works on descriptors rather than on stream objects, so it catches C's stdio as
  // well as std::cout and std::cerr.
  static constexpr int STREAMS[2] = {STDOUT_FILENO, STDERR_FILENO};
  int saved_[2];
};

// Loads the tables of the path at once, naming each folder that gives none.
void load_syzygy(UciSession& session) {
  const std::string& path = session.options.syzygy_path;
  // The lambda bounds the silence: its local is destroyed on return, which brings the streams back
  // before the lines below are printed. Built in the function's own scope, it would swallow them
  // as well.
  const TableLoad load = [&] {
    const LibraryOutputSilenced silenced;
    return session.engine.load_tablebases(path);
  }();
  for (const std::string& folder : load.missing_folders)
    std::cout << "info string SyzygyPath: no folder '" << shown(folder, SHOWN_FOLDER_LENGTH) << "'" << std::endl;
  for (const std::string& folder : load.empty_folders)
    std::cout << "info string SyzygyPath: no tables in '" << shown(folder, SHOWN_FOLDER_LENGTH) << "'" << std::endl;
  for (const RefusedTable& folder : load.unreadable_folders)
    std::cout << "info string SyzygyPath: '" << shown(folder.file, SHOWN_FOLDER_LENGTH) << "' left out: " << folder.fault
              << std::endl;
  for (const RefusedTable& table : load.refused)
    std::cout << "info string SyzygyPath: '" << shown(table.file, SHOWN_FOLDER_LENGTH) << "' left out: " << table.fault
              << std::endl;
  if (!load.link_fault.empty()) std::cout << "info string SyzygyPath: " << load.link_fault << std::endl;
  // Tested before the count, so that clearing the path is told as unloading and not as a search
  // that found nothing.
  if (path.empty())
    std::cout << "info string Syzygy tables unloaded" << std::endl;
  else if (load.largest == 0)
    std::cout << "info string Syzygy: no tables found, none loaded" << std::endl;
  else
    std::cout << "info string Syzygy: " << load.wdl_tables << " win/draw/loss and " << load.dtz_tables
              << " distance-to-zero tables, up to " << load.largest << " pieces" << std::endl;
}

// A row ties an option's name to the EngineOptions member that holds its value; a button has no
// member, only its action.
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
// Must equal the number of tablebase rows that end the table. With 16 rows, a build without the
// library offers the first 12; a fifth such row added without raising this would leave SyzygyPath
// on offer there.
constexpr size_t SYZYGY_OPTIONS = 4;

}  // namespace

std::span<const EngineOption> engine_options() {
  const std::span<const EngineOption> all = OPTIONS;
  return tablebases_supported() ? all : all.first(all.size() - SYZYGY_OPTIONS);
}

void setoption_command(UciSession& session, std::istream& words) {
  set_option(engine_options(), session.options, session, words);
  // Runs whatever option was named, so the engine's configuration follows the record. New hash and
  // thread sizes are not allocated here but wait for apply_sizes.
  session.engine.configure(session.options);
}

void apply_sizes(UciSession& session) {
  EngineOptions& options = session.options;
  const EngineSizes got = session.engine.resize({.hash_mb = options.hash, .threads = options.threads});
  if (got.threads != options.threads) {
    std::cout << "info string " << options.threads << " threads could not be started, using " << got.threads
              << std::endl;
    // Stored after the message, which still needs the number asked for. If 64 threads were asked
    // and 16 started, the record now says 16, so the next call asks for 16 and does not repeat the
    // complaint.
    options.threads = got.threads;
  }
  if (got.hash_mb != options.hash) {
    std::cout << "info string Hash " << options.hash << " MB could not be allocated, using " << got.hash_mb << " MB"
              << std::endl;
    options.hash = got.hash_mb;
  }
}
