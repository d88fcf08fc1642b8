// The annotate batch mode: the command line, the workers that each analyse
// one game at a time with an engine of their own, and the output written in
// the input's order as soon as each game is done.
#include "front/annotate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "engine/engine.h"
#include "front/annotate_report.h"
#include "front/game_analysis.h"
#include "front/game_graph.h"
#include "front/pgn_reader.h"
#include "front/pgn_writer.h"
#include "front/version.h"
#include "front/words.h"
#include "platform/platform.h"

namespace {

// The defaults are spelled out in this text, so a change to DEFAULT_NODES, to the option defaults
// or to a range in read_options has to be made here as well.
constexpr const char ANNOTATE_USAGE[] =
    "Usage: kelvarin annotate [options] [FILE...]\n"
    "\n"
    "Reads the PGN games of the files (or of standard input, also for '-'),\n"
    "searches every position of each main line and writes the games annotated:\n"
    "each move's evaluation as { [%eval 0.24] } (pawns, White's view; #-3 for a\n"
    "mate; 100.00 for a tablebase win without a mate found), the moves that lose\n"
    "expected score marked ?! (inaccuracy), ? (mistake) or ?? (blunder) with the\n"
    "engine's better line, and each player's figures in a comment before the\n"
    "first move. Games are written in their input order as soon as each is done;\n"
    "with --nodes the output does not depend on --jobs.\n"
    "\n"
    "  --nodes N         search each position to N nodes (default 1000000)\n"
    "  --movetime MS     search each position for MS milliseconds instead\n"
    "  --depth D         search each position to depth D instead\n"
    "  --jobs N          games analysed side by side (default: the processors)\n"
    "  --threads N       search threads per game (default 1)\n"
    "  --hash MB         transposition table per game, in megabytes (default 16)\n"
    "  --syzygy PATH     Syzygy tablebase folders, separated by ':' (';' on Windows)\n"
    "  --multipv N       lines searched a position; a marked move gets them all\n"
    "                    as variations (default 1)\n"
    "  --skip N          leave the first N plies unmarked, as book moves (default 0)\n"
    "  --inaccuracy X    expected score (of a point) a move loses to be marked ?!\n"
    "                    (default 0.10)\n"
    "  --mistake X       ... to be marked ? (default 0.20)\n"
    "  --blunder X       ... to be marked ?? (default 0.30)\n"
    "  -o, --output FILE write the annotated games to FILE, not standard output\n"
    "  --summary FILE    write the table of each game's and each player's figures\n"
    "                    to FILE too (it is always shown on standard error)\n"
    "  --json FILE       write the same figures to FILE as JSON\n"
    "  --graph DIR       write each game's evaluation graph into DIR as an SVG\n"
    "                    file, named by the game's number and players\n"
    "  --quiet           no progress and no summary on standard error\n"
    "  -h, --help        print this text\n"
    "\n"
    "Exit status: 0; 1 when a file or game could not be read whole or the output\n"
    "not written (the other games are still annotated); 2 for a wrong command\n"
    "line; 130 when interrupted (the games written until then are complete).\n";

// Applied at the end of read_options, when none of --nodes, --movetime and --depth was given.
constexpr uint64_t DEFAULT_NODES = 1000000;
constexpr int BAD_USAGE = 2, FAILED = 1, INTERRUPTED = 130;
// Games read ahead of the ones being analysed, per job.
constexpr size_t READ_AHEAD = 2;
constexpr auto PROGRESS_INTERVAL = std::chrono::seconds(5);
// Bounds each sleep of the main thread on the queue, and so how long an interrupt goes unnoticed
// there.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(100);

// Set by SIGINT. A signal handler can reach nothing but a process-wide flag.
volatile std::sig_atomic_t interrupted = 0;
extern "C" void on_interrupt(int) { interrupted = 1; }

// Filled in two steps: annotate_command puts the processor count into jobs, then read_options
// overwrites what the command line names. An empty path means that the output, report or table
// folder was not asked for; an empty output sends the games to standard output.
struct AnnotateOptions {
  AnalysisSettings analysis;
  int jobs = 1;
  int threads = 1;
  int hash_mb = DEFAULT_HASH_MB;
  std::string syzygy;
  std::string output, summary, json, graph;
  bool quiet = false;
  bool help = false;
  std::vector<std::string> files;
};

// The range is tested after parse_int has succeeded. A number out of range is still left in value,
// so callers must look at the result first.
bool read_count(const std::string& word, int64_t low, int64_t high, int64_t& value) {
  return parse_int(word, value) && value >= low && value <= high;
}

// The whole word has to be a number: for "0.2x" stod stops after 3 of 4 characters, and the word
// is refused. A NaN fails both comparisons and is refused too.
bool read_fraction(const std::string& word, double& value) {
  try {
    size_t used = 0;
    value = std::stod(word, &used);
    return used == word.size() && value >= 0 && value <= 1;
  } catch (const std::exception&) {
    // stod throws when the word does not start with a number or the number does not fit a double;
    // both count as a bad value.
    return false;
  }
}

// Reads the words into `options`; returns the problem, or nothing when all were understood.
std::optional<std::string> read_options(const std::vector<std::string>& words, AnnotateOptions& options) {
  // Tells a limit given by the user from none at all. Limits add up: --nodes with --depth sets
  // both, and the node default then stays out.
  bool limit_given = false;
  SearchLimits& limits = options.analysis.limits;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Parsing goes on after a request for help, so a wrong word later on the line is still
    // reported instead of the help.
    if (word == "-h" || word == "--help") {
      options.help = true;
      continue;
    }
    if (word == "--quiet") {
      options.quiet = true;
      continue;
    }
    // A lone "-" is a file name here, standing for standard input, and must be caught before the
    // words that start with a dash are taken as options.
    if (word == "-" || !word.starts_with("-")) {
      options.files.push_back(word);
      continue;
    }
    if (i + 1 == words.size()) return "option '" + shown(word) + "' needs a value";
    // The next word is taken as the value whatever it looks like, even with a leading dash. From
    // here on i stands on the value, and the loop steps past it.
    const std::string& value = words[++i];
    int64_t number = 0;
    double fraction = 0;
    const auto wrong = [&](const char* what) { return "option " + word + " needs " + what + ", not '" + shown(value) + "'"; };
    if (word == "--nodes") {
      if (!read_count(value, 1, INT64_MAX, number)) return wrong("a number of nodes from 1");
      limits.nodes = uint64_t(number);
      limit_given = true;
    } else if (word == "--movetime") {
      if (!read_count(value, 1, INT32_MAX, number)) return wrong("milliseconds from 1");
      limits.movetime = int32_t(number);
      limit_given = true;
    } else if (word == "--depth") {
      // The bound follows MAX_PLY while the message spells out 135; the two have to change
      // together.
      if (!read_count(value, 1, MAX_PLY - 1, number)) return wrong("a depth from 1 to 135");
      limits.depth = int32_t(number);
      limit_given = true;
    } else if (word == "--jobs") {
      if (!read_count(value, 1, 1024, number)) return wrong("a number of games from 1 to 1024");
      options.jobs = int(number);
    } else if (word == "--threads") {
      if (!read_count(value, 1, 1024, number)) return wrong("a number of threads from 1 to 1024");
      options.threads = int(number);
    } else if (word == "--hash") {
      if (!read_count(value, 1, 65536, number)) return wrong("megabytes from 1 to 65536");
      options.hash_mb = int(number);
    } else if (word == "--multipv") {
      if (!read_count(value, 1, 256, number)) return wrong("a number of lines from 1 to 256");
      options.analysis.multipv = int(number);
    } else if (word == "--skip") {
      if (!read_count(value, 0, INT32_MAX, number)) return wrong("a number of plies from 0");
      options.analysis.skip_plies = int(number);
    } else if (word == "--inaccuracy" || word == "--mistake" || word == "--blunder") {
      if (!read_fraction(value, fraction)) return wrong("an expected score from 0 to 1");
      (word == "--inaccuracy" ? options.analysis.inaccuracy
       : word == "--mistake"  ? options.analysis.mistake
                              : options.analysis.blunder) = fraction;
    } else if (word == "--syzygy") {
      options.syzygy = value;
    } else if (word == "-o" || word == "--output") {
      options.output = value;
    } else if (word == "--summary") {
      options.summary = value;
    } else if (word == "--json") {
      options.json = value;
    } else if (word == "--graph") {
      options.graph = value;
    } else {
      return "unknown option '" + shown(word) + "'";
    }
  }
  if (!limit_given) limits.nodes = DEFAULT_NODES;
  if (options.files.empty()) options.files.push_back("-");
  return std::nullopt;
}

// The analyst's words before the players' figures: the engine and its limit.
std::string analyst_text(const SearchLimits& limits) {
  // A limit of 0 is one not set and is left out. With 500000 nodes and depth 20 the text after the
  // engine's name is ", 500000 nodes depth 20 a position".
  std::string text = std::string(ENGINE_ID) + ",";
  if (limits.nodes) text += " " + std::to_string(limits.nodes) + " nodes";
  if (limits.depth) text += " depth " + std::to_string(limits.depth);
  if (limits.movetime) text += " " + std::to_string(limits.movetime) + " ms";
  return text + " a position";
}

// A game on its way to a worker. The index counts from 0 over all input files together; reports
// and graph names show it plus one.
struct GameJob {
  size_t index;  // in the output's order
  PgnGame game;
};

// What a worker hands back: everything the writer needs, already turned into text, so that the
// main thread has little left to do but write.
struct FinishedGame {
  std::string text;
  GameRecord record;
  std::string graph, graph_name;  // the SVG, where one is asked for
};

// The games in flight between the reading thread, the workers and the writer.
class GameQueue {
 public:
  // Guards waiting, finished and input_over. The two atomics are also read without it, by workers
  // in the middle of a game.
  std::mutex mutex;
  // One condition serves both sides: workers wait on it for games, the main thread for room and
  // for finished games. Hence notify_all everywhere, as notify_one could wake a thread that has
  // nothing to do with the change.
  std::condition_variable changed;
  std::deque<GameJob> waiting;
  // Ordered by index, so the first entry is the earliest finished game, and comparing it with the
  // number written tells whether it is next in line.
  std::map<size_t, FinishedGame> finished;
  bool input_over = false;
  // Set once by the main thread, on success as well as on failure. Workers then leave without
  // taking another game.
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> searched{0};
  size_t games_done = 0;
};

// The body of one worker thread: take a game under the lock, analyse it without the lock, then
// file the result under the game's index. It returns when stop is set, or when the input is over
// and no game is waiting.
void work(Engine& engine, GameQueue& queue, const AnnotateOptions& options) {
  const std::string analyst = analyst_text(options.analysis.limits);
  for (;;) {
    GameJob job;
    {
      std::unique_lock lock(queue.mutex);
      queue.changed.wait(lock, [&] { return queue.stop || !queue.waiting.empty() || queue.input_over; });
      // Past the wait, an empty queue without stop means that the input is over, so this worker
      // has nothing more to come.
      if (queue.stop || queue.waiting.empty()) return;
      // Once the whole input is read the longest game left goes first, so that the jobs end
      // together rather than all but one waiting for a long game taken last. Before, the
      // first: a game passed over again and again would hold up the output behind it.
      const auto shorter = [](const GameJob& a, const GameJob& b) {
        return a.game.moves.moves.size() < b.game.moves.moves.size();
      };
      // With games of 30, 80 and 55 moves in the list waiting and the input over, the one of 80 is
      // taken; while input still comes, the one of 30 at the front.
      const auto next = queue.input_over ? std::max_element(queue.waiting.begin(), queue.waiting.end(), shorter)
                                         : queue.waiting.begin();
      // Moved out before the erase, which destroys the element and invalidates the iterator.
      job = std::move(*next);
      queue.waiting.erase(next);
      // Wakes the main thread, which may be holding back the next game until the queue has room.
      queue.changed.notify_all();
    }
    // Runs without the lock, so other workers can take games and the main thread can write while
    // this search goes on.
    const std::vector<PositionVerdict> verdicts =
        analyse_positions(engine, job.game, options.analysis, queue.stop, queue.searched);
    // A stop may have cut the analysis short; the game is dropped rather than written with part of
    // its verdicts.
    if (queue.stop) return;
    // Has to come before pgn_text, which is given nothing but the game and so can show only
    // annotations already put into it.
    const GameAnalysis analysis = annotate_game(job.game, verdicts, options.analysis, analyst);
    FinishedGame done{pgn_text(job.game), game_record(job.index + 1, job.game, analysis), {}, {}};
    if (!options.graph.empty()) {
      done.graph = game_graph(job.game, analysis);
      done.graph_name = graph_file_name(job.index + 1, job.game);
    }
    // The lock is taken again just to publish; the texts and the graph were built outside it.
    std::lock_guard lock(queue.mutex);
    queue.finished.emplace(job.index, std::move(done));
    queue.changed.notify_all();
  }
}

// Why no file can be made in the folder, or nothing when one can: tried, as
// the permission bits do not tell it for every user.
std::optional<std::string> folder_problem(const std::string& folder) {
  // A name no other run picks at the same instant: the clock's count.
  const std::string probe =
      folder + "/.kelvarin-annotate-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  // Cleared so that the message below cannot show an error left over from an earlier call.
  errno = 0;
  // Opening for output creates the file. The temporary stream is closed as the condition ends,
  // before the file is removed.
  if (!std::ofstream(probe, std::ios::binary)) return "cannot write into '" + folder + "': " + std::strerror(errno);
  // A probe that cannot be removed is no reason to refuse the folder, which has just proved
  // writable.
  std::error_code ignored;
  std::filesystem::remove(probe, ignored);
  return std::nullopt;
}

// Why the reports asked for cannot be written, found before any game is
// searched; makes the graphs' folder, and those above it, where missing.
std::optional<std::string> report_problem(const AnnotateOptions& options) {
  for (const std::string* file : {&options.summary, &options.json}) {
    if (file->empty()) continue;
    std::error_code error;
    // The overload with an error code does not throw; a path that does not exist yet simply gives
    // false.
    if (std::filesystem::is_directory(*file, error)) return "'" + *file + "' is a folder";
    const size_t slash = file->rfind('/');
    // The folder part of the path: "a.txt" gives ".", "/a.txt" gives "/" and "out/a.txt" gives
    // "out".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file->substr(0, slash);
    if (std::optional<std::string> problem = folder_problem(folder)) return problem;
  }
  if (options.graph.empty()) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(options.graph, error);
  if (error) return "cannot make the folder '" + options.graph + "': " + error.message();
  return folder_problem(options.graph);
}

// The status line on standard error. On a terminal each text overwrites the one before, at most
// twice a second; elsewhere, as in a log file, each is a line of its own, at least five seconds
// apart.
class Progress {
 public:
  Progress(std::ostream& err, bool quiet) : err_(err), quiet_(quiet), terminal_(platform::is_terminal(platform::STANDARD_ERROR)) {}
  void show(size_t done, size_t read, bool all_read, uint64_t positions, bool force) {
    const auto now = std::chrono::steady_clock::now();
    // last_ starts at the start time, so a short run shows nothing before the forced call at its
    // end. Quiet wins even over force.
    if (quiet_ || (!force && now - last_ < (terminal_ ? POLL_INTERVAL * 5 : PROGRESS_INTERVAL))) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? double(positions) / seconds : 0;
    std::string text = "annotate: " + std::to_string(done) + " of " + std::to_string(read) + (all_read ? "" : "+") +
                       " games, " + std::to_string(positions) + " positions, " + std::to_string(std::lround(rate)) +
                       " positions/s";
    // Assumes the games left take as long as those done: 10 of 40 games in 30 seconds gives 30 /
    // 10 * 30, about 90 s left. Before the input is read whole the total is unknown, and with no
    // game done the division would have no meaning.
    if (all_read && done > 0 && done < read)
      text += ", about " + std::to_string(std::lround(seconds / double(done) * double(read - done))) + " s left";
    // The escape sequence returns to the start of the line and clears it, so a shorter text leaves
    // no remains of a longer one.
    err_ << (terminal_ ? "\r\033[K" + text : text + "\n") << std::flush;
    shown_ = true;
  }
  void end() {
    // Ends the line that show() leaves open on a terminal, so that later messages start on a fresh
    // one.
    if (terminal_ && shown_) err_ << "\n" << std::flush;
  }

 private:
  std::ostream& err_;
  const bool quiet_, terminal_;
  bool shown_ = false;
  // Must stay declared before last_, which is initialised from it: members are initialised in the
  // order of their declaration.
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_ = start_;
};

}  // namespace

// Runs the whole mode on the calling thread, which reads, writes and reports while the workers
// search. Everything that can be refused is checked first; then come the engines, the threads, the
// reading loop, the drain of the queue, the joins and the reports.
int annotate_command(const std::vector<std::string>& words, std::istream& in, std::ostream& out, std::ostream& err) {
  AnnotateOptions options;
  // hardware_concurrency() may return 0 when the number is not known. Set before the options are
  // read, so that --jobs replaces it.
  options.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
  if (const std::optional<std::string> problem = read_options(words, options)) {
    err << "kelvarin annotate: " << *problem << " (try kelvarin annotate --help)" << std::endl;
    return BAD_USAGE;
  }
  if (options.help) {
    out << ANNOTATE_USAGE;
    return 0;
  }
  // Comes before the output file is opened, as opening truncates it: a bad report path leaves an
  // existing output untouched.
  if (const std::optional<std::string> problem = report_problem(options)) {
    err << "kelvarin annotate: " << *problem << std::endl;
    return FAILED;
  }
  std::ofstream file_out;
  if (!options.output.empty()) {
    file_out.open(options.output, std::ios::binary | std::ios::trunc);
    if (!file_out) {
      err << "kelvarin annotate: cannot write '" << options.output << "'" << std::endl;
      return FAILED;
    }
  }
  std::ostream& games_out = options.output.empty() ? out : file_out;

  // Held by pointer, so that an engine keeps its address while the vector grows.
  std::vector<std::unique_ptr<Engine>> engines;
  for (int i = 0; i < options.jobs; ++i) {
    engines.push_back(std::make_unique<Engine>());
    // Hash and threads are per engine: 8 jobs with 16 MB each ask for 128 MB of tables, and 8 jobs
    // of 2 threads for 16 search threads.
    engines.back()->resize({.hash_mb = options.hash_mb, .threads = options.threads});
  }
  if (!options.syzygy.empty()) {
    // The tables are the process's: loaded once, before any search.
    const TableLoad load = engines.front()->load_tablebases(options.syzygy);
    if (!options.quiet)
      err << "kelvarin annotate: Syzygy tables of up to " << load.largest << " pieces" << std::endl;
  }

  // Cleared before the handler is installed, so that an interrupt arriving right after is not
  // lost.
  interrupted = 0;
  // In an optional so that the catching can end at reset() below, before the reports are written,
  // rather than when the function returns.
  std::optional<platform::InterruptCaught> caught(std::in_place, on_interrupt);

  GameQueue queue;
  std::vector<std::thread> workers;
  // The threads keep references to the engines, the queue and the options, which must all outlive
  // the joins below. A return added in between would destroy running std::thread objects, and that
  // ends the program.
  for (auto& engine : engines) workers.emplace_back(work, std::ref(*engine), std::ref(queue), std::cref(options));

  int status = 0;
  // read is also the index of the next game read, and written the index of the next game due in
  // the output.
  size_t read = 0, written = 0;
  Progress progress(err, options.quiet);
  Summary summary(analyst_text(options.analysis.limits));
  // Writes the games finished in order, and their graphs; false once the output fails.
  auto write_ready = [&](std::unique_lock<std::mutex>& lock) {
    // With games 0 and 2 finished and written at 0, game 0 goes out, written becomes 1, and game 2
    // stays until game 1 is in. The condition is tested afresh under the lock on each round, as
    // workers add games during the writing.
    while (!queue.finished.empty() && queue.finished.begin()->first == written) {
      FinishedGame done = std::move(queue.finished.begin()->second);
      queue.finished.erase(queue.finished.begin());
      // Writing can be slow, so it is done without the lock; the game was taken out of the map
      // before, and no worker can touch it.
      lock.unlock();
      // Flushed for each game, so that the reader gets it at once and a failed write shows in the
      // stream's state right here.
      games_out << done.text << std::flush;
      std::optional<std::string> graph_problem;
      if (games_out && !done.graph.empty())
        graph_problem = write_whole(options.graph + "/" + done.graph_name, done.graph);
      if (games_out) summary.add(done.record);
      // Taken back before either way out: the callers go on to use the queue with this lock held.
      lock.lock();
      if (!games_out) return false;
      // A graph that cannot be written costs the exit status but not the run; the game itself is
      // out and counts as written.
      if (graph_problem) {
        err << "kelvarin annotate: " << *graph_problem << std::endl;
        status = FAILED;
      }
      ++written;
    }
    return true;
  };
  bool output_failed = false;
  auto stopped = [&] { return interrupted || output_failed; };

  for (const std::string& name : options.files) {
    std::ifstream file;
    if (name != "-") {
      file.open(name, std::ios::binary);
      if (!file) {
        err << "kelvarin annotate: cannot read '" << name << "': " << std::strerror(errno) << std::endl;
        status = FAILED;
        // The other files are still read; the failure shows in the exit status.
        continue;
      }
    }
    PgnReader reader(name == "-" ? in : file);
    // If read has not moved by the end of the input, the file held no game at all.
    const size_t read_before = read;
    while (!stopped()) {
      std::optional<PgnGame> game = reader.next();
      if (!game) {
        if (read == read_before)
          err << "kelvarin annotate: " << (name == "-" ? "the standard input" : "'" + name + "'") << " holds no game"
              << std::endl;
        break;
      }
      // The game is reported but still queued, so that it appears in the output at its place.
      if (game->error) {
        err << "kelvarin annotate: " << (name == "-" ? "" : name + ": ") << error_message(*game) << std::endl;
        status = FAILED;
      }
      std::unique_lock lock(queue.mutex);
      // Indices run on without gaps from file to file; write_ready relies on this, as a missing
      // index would hold back every game after it.
      queue.waiting.push_back({read++, std::move(*game)});
      queue.changed.notify_all();
      // Keeps a large input from being read into memory at once: with 4 engines reading pauses
      // while 8 or more games are waiting. Finished games are written meanwhile.
      while (!stopped() && queue.waiting.size() >= READ_AHEAD * engines.size()) {
        // Timed, because the signal handler can only set its flag and cannot notify the condition.
        queue.changed.wait_for(lock, POLL_INTERVAL);
        output_failed = !write_ready(lock);
        progress.show(written, read, false, queue.searched, false);
      }
      // The earlier failure is tested first, so that nothing more is written after a failed write
      // and the failure is not overwritten.
      output_failed = output_failed || !write_ready(lock);
    }
  }
  {
    std::unique_lock lock(queue.mutex);
    // Set under the lock, so that no worker can test its condition and fall asleep between the
    // change and the notification.
    queue.input_over = true;
    queue.changed.notify_all();
    while (!stopped() && written < read) {
      queue.changed.wait_for(lock, POLL_INTERVAL);
      output_failed = !write_ready(lock);
      progress.show(written, read, true, queue.searched, false);
    }
    // Reached in every case: after a full run it finds the workers idle or gone, after an
    // interrupt or a failed write it makes them drop their games.
    queue.stop = true;
    queue.changed.notify_all();
  }
  // Cuts short searches still running, so that the joins do not wait for a long one to reach its
  // limit.
  for (auto& engine : engines) engine->stop();
  for (std::thread& worker : workers) worker.join();
  progress.show(written, read, true, queue.searched, true);
  progress.end();
  caught.reset();

  if (!summary.whole()) {
    err << "kelvarin annotate: the summary lacks games: its rows could not all be kept in '"
        << summary.folder().string() << "'" << std::endl;
    status = FAILED;
  }
  // The table and the reports are made after an interrupt or a failed output too, and then cover
  // the games written until then.
  if (!options.quiet) {
    summary.write_table(err);
    err << std::flush;
  }
  // The member pointer picks the format, table or JSON; opening the file and reporting its failure
  // are shared.
  const auto write_report = [&](const std::string& file, void (Summary::*write)(std::ostream&)) {
    if (const std::optional<std::string> problem = write_whole(file, [&](std::ostream& o) { (summary.*write)(o); })) {
      err << "kelvarin annotate: " << *problem << std::endl;
      status = FAILED;
    }
  };
  if (!options.summary.empty()) write_report(options.summary, &Summary::write_table);
  if (!options.json.empty()) write_report(options.json, &Summary::write_json);
  // Failed output takes precedence over an interrupt, and both over the status gathered from
  // unreadable files, games and reports.
  if (output_failed) {
    err << "kelvarin annotate: the output could not be written after " << written << " games" << std::endl;
    return FAILED;
  }
  if (interrupted) {
    err << "kelvarin annotate: interrupted; the " << written << " games written are complete" << std::endl;
    return INTERRUPTED;
  }
  return status;
}
