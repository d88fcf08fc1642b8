// The option table: names in any case, values of each type, ranges, unknown
// names and unreadable values, and the announced defaults.
#include "front/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "front/output.h"
#include "front/session.h"
#include "search/tablebase_fixture.h"

namespace {

// Runs the words after "setoption" on the table; what it printed.
template <typename Record, typename Context>
std::string set(std::span<const UciOption<Record, Context>> table, Record& values, Context& context,
                const std::string& words) {
  // The stream starts where the command loop would stand after reading "setoption", so the words
  // begin with "name".
  std::istringstream stream(words);
  // GoogleTest allows one stdout capture at a time, so each capture here is ended before another
  // starts.
  testing::internal::CaptureStdout();
  UciOutput out(std::cout);
  set_option(table, values, context, out, stream);
  return testing::internal::GetCapturedStdout();
}

// A fresh engine and the command loop's session over it.
struct Front {
  // The members are built in this order: the session needs the engine and the output, and the
  // reference below needs the session. They are destroyed in reverse, so the session goes first.
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  UciOutput out{std::cout};
  std::unique_ptr<UciSession> session = std::make_unique<UciSession>(*engine, out);
  // Bound to the session's own record and not to a copy, so a test that reads it after a command
  // sees what the command stored.
  EngineOptions& options = session->options;
};

// Runs "setoption" with the words on a fresh front; what it printed.
std::unique_ptr<Front> front_after(const std::string& words, std::string& printed) {
  // Built before the capture starts, so nothing printed while the engine and session are set up
  // can end up in the result.
  auto front = std::make_unique<Front>();
  std::istringstream stream(words);
  testing::internal::CaptureStdout();
  setoption_command(*front->session, stream);
  printed = testing::internal::GetCapturedStdout();
  return front;
}

// The defaults with one value changed.
using Change = std::function<void(EngineOptions&)>;
// Comparing a whole record with this one checks two things: that the named option took its value
// and that the others kept their defaults.
EngineOptions changed(const Change& change) {
  EngineOptions options;
  change(options);
  return options;
}

// The prefix test also rejects empty text. There find() gives npos and size() - 1 wraps round to
// the same value, so the second test alone would pass. For other text, a first newline at the last
// place means exactly one line.
bool is_one_info_line(const std::string& printed) {
  return printed.rfind("info string ", 0) == 0 && printed.find('\n') == printed.size() - 1;
}

// Names match in any case and with any run of spaces between their words. A number may carry a
// sign, and one outside its range is moved to the nearest end: Hash 0 becomes 1 and Hash 100000
// becomes 8192. Even 99999999999, too large for 32 bits, gives UCI_Elo's upper end of 2700.
TEST(EngineOptions, ValuesNamesAndRanges) {
  const struct {
    const char* words;
    Change expected;
  } cases[] = {
      {"name Hash value 64", [](EngineOptions& o) { o.hash = 64; }},
      {"name hash value 32", [](EngineOptions& o) { o.hash = 32; }},
      {"name HASH value +40", [](EngineOptions& o) { o.hash = 40; }},
      {"name Hash value 0", [](EngineOptions& o) { o.hash = 1; }},
      {"name Hash value 100000", [](EngineOptions& o) { o.hash = 8192; }},
      {"name threads value 4", [](EngineOptions& o) { o.threads = 4; }},
      {"name Threads value 5000", [](EngineOptions& o) { o.threads = 1024; }},
      {"name multipv value 4", [](EngineOptions& o) { o.multipv = 4; }},
      {"name Move Overhead value 100", [](EngineOptions& o) { o.move_overhead = 100; }},
      {"name move   overhead value 9999", [](EngineOptions& o) { o.move_overhead = 5000; }},
      {"name Contempt value -0", [](EngineOptions& o) { o.contempt = 0; }},
      {"name contempt value 101", [](EngineOptions& o) { o.contempt = 100; }},
      {"name Ponder value true", [](EngineOptions& o) { o.ponder = true; }},
      {"name ponder value TRUE", [](EngineOptions& o) { o.ponder = true; }},
      {"name UCI_LimitStrength value True", [](EngineOptions& o) { o.limit_strength = true; }},
      {"name uci_elo value 2000", [](EngineOptions& o) { o.elo = 2000; }},
      {"name UCI_Elo value 1000", [](EngineOptions& o) { o.elo = 1500; }},
      {"name UCI_Elo value 99999999999", [](EngineOptions& o) { o.elo = 2700; }},
      {"name UCI_Chess960 value true", [](EngineOptions& o) { o.chess960 = true; }},
      {"name uci_chess960 value FALSE", [](EngineOptions&) {}},
  };
  // Each case gets a fresh front, so no value is carried over from the case before.
  for (const auto& c : cases) {
    std::string printed;
    const auto front = front_after(c.words, printed);
    const EngineOptions& options = front->options;
    const EngineOptions expected = changed(c.expected);
    // A value moved into its range is accepted silently; an info line is only for what is refused.
    EXPECT_EQ(printed, "") << c.words;
    EXPECT_EQ(options.hash, expected.hash) << c.words;
    EXPECT_EQ(options.threads, expected.threads) << c.words;
    EXPECT_EQ(options.multipv, expected.multipv) << c.words;
    EXPECT_EQ(options.move_overhead, expected.move_overhead) << c.words;
    EXPECT_EQ(options.contempt, expected.contempt) << c.words;
    EXPECT_EQ(options.ponder, expected.ponder) << c.words;
    EXPECT_EQ(options.limit_strength, expected.limit_strength) << c.words;
    EXPECT_EQ(options.elo, expected.elo) << c.words;
    EXPECT_EQ(options.chess960, expected.chess960) << c.words;
    // What the search reads is the engine's configuration, set with the options.
    EXPECT_EQ(front->engine->config().contempt, expected.contempt) << c.words;
    // These fields must reach the engine through setoption alone, as apply_sizes() is not called
    // here. Hash and Threads do wait for that call and have their own test below.
    EXPECT_EQ(front->engine->config().multipv, expected.multipv) << c.words;
    EXPECT_EQ(front->engine->config().elo, expected.elo) << c.words;
    EXPECT_EQ(front->engine->config().chess960, expected.chess960) << c.words;
  }
}

// A number must be readable to its end, so "64MB" is refused and not taken as 64, and a check
// option takes neither 1 nor yes. With the keyword itself missing, as in "nam Hash value 64", the
// answer mentions "name"; with the keyword but no name after it, it quotes an empty name.
TEST(EngineOptions, UnknownNamesAndUnreadableValuesAreNamedAndChangeNothing) {
  const struct {
    const char* words;
    const char* named;  // what the info line must mention
  } cases[] = {
      {"name Hash value lots", "lots"},         {"name Hash value 64MB", "64MB"},
      {"name Hash value", "Hash"},              {"name Hash", "Hash"},
      {"name Ponder value 1", "'1'"},           {"name Ponder value yes", "yes"},
      {"name Hashes value 64", "Hashes"},       {"name ClearHash", "ClearHash"},
      {"name Clear Hash Now", "Clear Hash Now"}, {"nam Hash value 64", "name"},
      {"", "name"},                              {"name", "''"},
  };
  for (const auto& c : cases) {
    std::string printed;
    const auto front = front_after(c.words, printed);
    const EngineOptions& options = front->options;
    EXPECT_TRUE(is_one_info_line(printed)) << c.words << ": " << printed;
    EXPECT_NE(printed.find(c.named), std::string::npos) << c.words << ": " << printed;
    // 16 is the default. Several cases try to set Hash to 64, so a partly read value would show
    // here.
    EXPECT_EQ(options.hash, 16) << c.words;
    EXPECT_FALSE(options.ponder) << c.words;
  }
}

TEST(EngineOptions, ClearHashEmptiesTheTableAtOnceWhateverTheCase) {
  for (const char* words : {"name Clear Hash", "name clear   HASH"}) {
    Front front;
    // In a table of one megabyte even the few entries of a depth 3 search take up a noticeable
    // share.
    front.engine->resize({.hash_mb = 1, .threads = 1});
    // A search leaves entries in the table, and its generation.
    SearchLimits limits;
    limits.depth = 3;
    // The search reports while it runs. Its lines are captured and dropped, apart from the capture
    // that checks the command's own silence.
    testing::internal::CaptureStdout();
    front.engine->start_search(limits, front.session->info);
    // Waiting keeps the capture open until the last line is out, and makes sure no search is still
    // writing to the table when it is read.
    front.engine->wait();
    testing::internal::GetCapturedStdout();
    // A reference to the engine's table, so the checks after the command look at the same table
    // that was filled.
    const TranspositionTable& tt = front.engine->table();
    // Without entries beforehand, the zero expected after the command would prove nothing.
    ASSERT_GT(tt.hashfull(), 0);
    std::istringstream stream(words);
    testing::internal::CaptureStdout();
    setoption_command(*front.session, stream);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << words;
    EXPECT_EQ(tt.hashfull(), 0) << words;
    EXPECT_EQ(tt.generation, 0) << words;
  }
}

// Setting Hash or Threads only records the wish; apply_sizes() then carries out both together.
TEST(EngineOptions, HashAndThreadsTakeEffectWhenSizesAreApplied) {
  std::string printed;
  const auto front = front_after("name Hash value 100", printed);
  Engine& engine = *front->engine;
  // Gives the engine known small sizes whatever it started with, while the session's options still
  // ask for 100 MB.
  engine.resize({.hash_mb = 1, .threads = 1});
  std::istringstream threads("name Threads value 3");
  setoption_command(*front->session, threads);
  // One megabyte in buckets of 64 bytes is 1048576 / 64 = 16384. The count is unchanged, so
  // setting Threads has not applied the waiting Hash value either.
  EXPECT_EQ(engine.table().bucket_count, 16384u);
  EXPECT_EQ(engine.sizes().threads, 1);
  apply_sizes(*front->session);
  // The table takes 64 MB of the 100 asked for, the largest power of two that fits: 67108864 / 64
  // = 1048576 buckets. The option and sizes() still give 100, as the next checks show.
  EXPECT_EQ(engine.table().bucket_count, (uint64_t(64) << 20) / 64);
  EXPECT_EQ(front->options.hash, 100);
  EXPECT_EQ(engine.sizes(), (EngineSizes{.hash_mb = 100, .threads = 3}));
}

// A record with the types the engine's own table does not use yet.
struct TextRecord {
  // These initial values are what the option lines announce as defaults; the table below holds
  // none of its own.
  std::string Path = "";
  std::string Style = "Normal";
  bool Flag = true;
};
// The spelling here is what gets stored, whatever case the user typed, and the order is that of
// the announced "var" entries.
constexpr const char* STYLES[] = {"Solid", "Normal", "Risky"};
// The type of each entry goes with the member pointer it sets: text for String and Combo, check
// for Check.
const UciOption<TextRecord> TEXT_OPTIONS[] = {
    {.name = "Book Path", .type = OptionType::String, .text = &TextRecord::Path},
    {.name = "Style", .type = OptionType::Combo, .text = &TextRecord::Style, .choices = STYLES},
    {.name = "Flag", .type = OptionType::Check, .check = &TextRecord::Flag},
};

// set() deduces its record type from a span, and template deduction does not convert an array to
// one, so the table is passed through this function.
std::span<const UciOption<TextRecord>> text_table() { return TEXT_OPTIONS; }

// A string loses the spaces around it but keeps those inside. "<empty>", a missing text and a
// missing "value" all store the empty string.
TEST(OptionTable, StringAndComboValues) {
  const struct {
    const char* words;
    const char* path;
    const char* style;
    bool refused;
  } cases[] = {
      {"name Book Path value /books/my book.bin", "/books/my book.bin", "Normal", false},
      {"name book path value   two  spaces  kept  ", "two  spaces  kept", "Normal", false},
      {"name Book Path value <empty>", "", "Normal", false},
      {"name Book Path value", "", "Normal", false},
      {"name Book Path", "", "Normal", false},
      {"name Style value risky", "old", "Risky", false},
      {"name Style value Reckless", "old", "Normal", true},
  };
  for (const auto& c : cases) {
    // Starting from "old" tells a path that was emptied from one that was never touched.
    TextRecord values{.Path = "old"};
    // The record is passed twice because it also serves as the context, the type UciOption falls
    // back on when none is named.
    const std::string printed = set(text_table(), values, values, c.words);
    EXPECT_EQ(printed.empty(), !c.refused) << c.words << ": " << printed;
    EXPECT_EQ(values.Path, c.path) << c.words;
    EXPECT_EQ(values.Style, c.style) << c.words;
  }
}

TEST(OptionTable, AnnouncesTheRecordsDefaults) {
  std::ostringstream out;
  print_option_lines(out, text_table());
  EXPECT_EQ(out.str(),
            "option name Book Path type string default <empty>\n"
            "option name Style type combo default Normal var Solid var Normal var Risky\n"
            "option name Flag type check default true\n");
}

// The two numbers have different lower ends: a probe depth of 0 is raised to 1, while a probe
// limit of 0 is kept. At the top, 500 becomes 100 and 9 becomes 7.
TEST(EngineOptions, TablebaseSettingsAndTheirRanges) {
  if (!tablebases_supported()) GTEST_SKIP() << "built without the tablebase library";
  const struct {
    const char* words;
    Change expected;
  } cases[] = {
      {"name SyzygyProbeDepth value 12", [](EngineOptions& o) { o.syzygy_probe_depth = 12; }},
      {"name syzygyprobedepth value 0", [](EngineOptions& o) { o.syzygy_probe_depth = 1; }},
      {"name SyzygyProbeDepth value 500", [](EngineOptions& o) { o.syzygy_probe_depth = 100; }},
      {"name SyzygyProbeLimit value 0", [](EngineOptions& o) { o.syzygy_probe_limit = 0; }},
      {"name SyzygyProbeLimit value 9", [](EngineOptions& o) { o.syzygy_probe_limit = 7; }},
      {"name Syzygy50MoveRule value false", [](EngineOptions& o) { o.syzygy_50_move_rule = false; }},
  };
  for (const auto& c : cases) {
    std::string printed;
    const auto front = front_after(c.words, printed);
    const EngineOptions& options = front->options;
    const EngineOptions expected = changed(c.expected);
    EXPECT_EQ(printed, "") << c.words;
    EXPECT_EQ(options.syzygy_probe_depth, expected.syzygy_probe_depth) << c.words;
    EXPECT_EQ(options.syzygy_probe_limit, expected.syzygy_probe_limit) << c.words;
    EXPECT_EQ(options.syzygy_50_move_rule, expected.syzygy_50_move_rule) << c.words;
  }
}

// Each answer is one info line per folder that gives no table, then one that
// counts what was loaded; the path is kept as given.
TEST(EngineOptions, SyzygyPathLoadsAtOnceAndNamesBadFolders) {
  if (!tablebases_supported()) GTEST_SKIP() << "built without the tablebase library";
  // Three kinds of folder are needed: one with tables, one that exists but is empty, and, below, a
  // path that was never added. The last two get different messages.
  TableFolders folders;
  folders.add("three", {"KQvK", "KRvK"});
  folders.add("none", {});
  const std::string all = KELVARIN_SYZYGY_DATA, three = folders.path("three"), none = folders.path("none");
  const std::string missing = folders.path("no such folder");
  const struct {
    std::string path;
    std::vector<std::string> lines;
    int pieces;
  } cases[] = {
      {all, {"info string Syzygy: 35 win/draw/loss and 35 distance-to-zero tables, up to 4 pieces"}, 4},
      {folder_list({three, none}),
       {"info string SyzygyPath: no tables in '" + none + "'",
        "info string Syzygy: 2 win/draw/loss and 2 distance-to-zero tables, up to 3 pieces"},
       3},
      {missing,
       {"info string SyzygyPath: no folder '" + missing + "'", "info string Syzygy: no tables found, none loaded"},
       0},
      {"<empty>", {"info string Syzygy tables unloaded"}, 0},
  };
  // The front is new in each case but the loaded tables are not tied to it. So the missing folder,
  // coming after a case that loaded 3-piece tables, also shows that a failed load leaves none of
  // the old ones.
  for (const auto& c : cases) {
    std::string printed;
    const auto front = front_after("name SyzygyPath value " + c.path, printed);
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    EXPECT_EQ(printed, expected) << c.path;
    EXPECT_EQ(front->options.syzygy_path, c.path == "<empty>" ? "" : c.path);
    EXPECT_EQ(tablebase_pieces(), c.pieces) << c.path;
  }
  // The tables outlive the fronts above, so they are unloaded here and later tests do not find
  // them.
  load_tablebases("");
}

}  // namespace
