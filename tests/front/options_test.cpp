// The option table: names in any case, values of each type, ranges, unknown
// names and unreadable values, and the announced defaults.
#include "front/options.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "front/engine.h"
#include "search/tablebase_fixture.h"

namespace {

// Runs the words after "setoption" on the table; what it printed.
template <typename Record, typename Context>
std::string set(std::span<const UciOption<Record, Context>> table, Record& values, Context& context,
                const std::string& words) {
  // set_option reads on from the words after "setoption" and reports on stdout, so the capture
  // turns its report into the return value; an empty string means that it printed nothing.
  // GoogleTest allows one stdout capture at a time, so a caller must not wrap this in another.
  std::istringstream stream(words);
  testing::internal::CaptureStdout();
  set_option(table, values, context, stream);
  return testing::internal::GetCapturedStdout();
}

// Runs the words after "setoption" on a fresh engine's options.
std::unique_ptr<Engine> engine_after(const std::string& words, std::string& printed) {
  // A new engine per call lets a case start from the default options, whatever an earlier case
  // set. The engine serves twice in the next statement: its options are the record written to, and
  // the engine itself is the context for options that act at once.
  auto engine = std::make_unique<Engine>();
  printed = set(engine_options(), engine->options, *engine, words);
  return engine;
}

bool is_one_info_line(const std::string& printed) {
  // The first newline must also be the last character, so a second line or a missing line end
  // fails. For empty output the right-hand comparison would hold, because size() - 1 wraps around
  // to npos; the prefix test is what rejects it.
  return printed.rfind("info string ", 0) == 0 && printed.find('\n') == printed.size() - 1;
}

// Each expected record names one field at most and leaves the others at their defaults, so
// comparing field by field also shows that no neighbouring option was touched. Numbers outside the
// range are moved to its nearest end: Hash 0 becomes 1 and 100000 becomes 8192. The Elo of
// 99999999999 does not fit in 32 bits and must still end at 2700 instead of wrapping.
TEST(EngineOptions, ValuesNamesAndRanges) {
  const struct {
    const char* words;
    EngineOptions expected;
  } cases[] = {
      {"name Hash value 64", {.Hash = 64}},
      {"name hash value 32", {.Hash = 32}},
      {"name HASH value +40", {.Hash = 40}},
      {"name Hash value 0", {.Hash = 1}},
      {"name Hash value 100000", {.Hash = 8192}},
      {"name threads value 4", {.Threads = 4}},
      {"name Threads value 5000", {.Threads = 1024}},
      {"name multipv value 4", {.MultiPV = 4}},
      {"name Move Overhead value 100", {.Move_Overhead = 100}},
      {"name move   overhead value 9999", {.Move_Overhead = 5000}},
      {"name Contempt value -0", {.Contempt = 0}},
      {"name contempt value 101", {.Contempt = 100}},
      {"name Ponder value true", {.Ponder = true}},
      {"name ponder value TRUE", {.Ponder = true}},
      {"name UCI_LimitStrength value True", {.UCI_LimitStrength = true}},
      {"name uci_elo value 2000", {.UCI_Elo = 2000}},
      {"name UCI_Elo value 1000", {.UCI_Elo = 1500}},
      {"name UCI_Elo value 99999999999", {.UCI_Elo = 2700}},
      {"name UCI_Chess960 value true", {.UCI_Chess960 = true}},
      {"name uci_chess960 value FALSE", {}},
  };
  for (const auto& c : cases) {
    std::string printed;
    const auto engine = engine_after(c.words, printed);
    const EngineOptions& options = engine->options;
    // Moving a number into its range is silent; only words that cannot be used at all earn an info
    // line, as the next test shows.
    EXPECT_EQ(printed, "") << c.words;
    EXPECT_EQ(options.Hash, c.expected.Hash) << c.words;
    EXPECT_EQ(options.Threads, c.expected.Threads) << c.words;
    EXPECT_EQ(options.MultiPV, c.expected.MultiPV) << c.words;
    EXPECT_EQ(options.Move_Overhead, c.expected.Move_Overhead) << c.words;
    EXPECT_EQ(options.Contempt, c.expected.Contempt) << c.words;
    EXPECT_EQ(options.Ponder, c.expected.Ponder) << c.words;
    EXPECT_EQ(options.UCI_LimitStrength, c.expected.UCI_LimitStrength) << c.words;
    EXPECT_EQ(options.UCI_Elo, c.expected.UCI_Elo) << c.words;
    EXPECT_EQ(options.UCI_Chess960, c.expected.UCI_Chess960) << c.words;
  }
}

// A number must be readable to its end, so "64MB" is refused and not taken as 64, and a check
// option knows only true and false, so "1" is refused. Names may differ in case and in the width
// of their gaps, but a missing gap, as in "ClearHash", makes another name.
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
    const auto engine = engine_after(c.words, printed);
    const EngineOptions& options = engine->options;
    EXPECT_TRUE(is_one_info_line(printed)) << c.words << ": " << printed;
    EXPECT_NE(printed.find(c.named), std::string::npos) << c.words << ": " << printed;
    // 16 is the default Hash; the value 64 in several of the refused lines would show here if it
    // had been stored.
    EXPECT_EQ(options.Hash, 16) << c.words;
    EXPECT_FALSE(options.Ponder) << c.words;
  }
}

TEST(EngineOptions, ClearHashEmptiesTheTableAtOnceWhateverTheCase) {
  for (const char* words : {"name Clear Hash", "name clear   HASH"}) {
    const auto engine = std::make_unique<Engine>();
    TranspositionTable& tt = engine->table;
    tt.resize(uint64_t(1) << 20);
    tt.new_search();
    tt.store(0x123456789ABCDEF0, Bound::Exact, 3, 1, 1, 0x0C1C);
    // Clear Hash acts inside set_option itself: no apply_sizes call stands between it and the
    // probe below, which must already miss the entry stored above.
    EXPECT_EQ(set(engine_options(), engine->options, *engine, words), "") << words;
    EXPECT_FALSE(tt.probe(0x123456789ABCDEF0)) << words;
    EXPECT_EQ(tt.generation, 0) << words;
  }
}

// Setting Hash or Threads only writes the record; the table and the threads keep their old sizes
// until apply_sizes. Code that reads the real sizes between the two steps sees the old ones.
TEST(EngineOptions, HashAndThreadsTakeEffectWhenSizesAreApplied) {
  const auto engine = std::make_unique<Engine>();
  engine->table.resize(uint64_t(1) << 20);
  set(engine_options(), engine->options, *engine, "name Hash value 100");
  set(engine_options(), engine->options, *engine, "name Threads value 3");
  // The table is still the 1 MiB one: 1048576 bytes over 16384 buckets makes 64 bytes a bucket.
  EXPECT_EQ(engine->table.bucket_count, 16384u);
  EXPECT_EQ(engine->threads.count(), 1);
  apply_sizes(*engine);
  // 100 MiB is not a power of two, so the table gets the next lower one, 64 MiB or 1048576
  // buckets, while the option below still reads 100.
  EXPECT_EQ(engine->table.bucket_count, (uint64_t(64) << 20) / 64);
  EXPECT_EQ(engine->options.Hash, 100);
  EXPECT_EQ(engine->threads.count(), 3);
}

// A record with the types the engine's own table does not use yet.
struct TextRecord {
  std::string Path = "";
  std::string Style = "Normal";
  bool Flag = true;
};
// These spellings are the ones stored: "risky" matches without regard to case, and the record then
// holds "Risky".
constexpr const char* STYLES[] = {"Solid", "Normal", "Risky"};
// Each entry carries the member pointer that fits its type: text for String and Combo, check for
// Check. No context type is named, and the tests hand over the record itself as the context.
const UciOption<TextRecord> TEXT_OPTIONS[] = {
    {.name = "Book Path", .type = OptionType::String, .text = &TextRecord::Path},
    {.name = "Style", .type = OptionType::Combo, .text = &TextRecord::Style, .choices = STYLES},
    {.name = "Flag", .type = OptionType::Check, .check = &TextRecord::Flag},
};

// set deduces Record and Context from a span, and template deduction would not convert the bare
// array to one.
std::span<const UciOption<TextRecord>> text_table() { return TEXT_OPTIONS; }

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
    // Path starts as "old" so that a value set to empty can be told from one left alone. A string
    // option without a value becomes empty, where a Hash without one is refused. Blanks around a
    // string value are dropped, those inside it are kept.
    TextRecord values{.Path = "old"};
    const std::string printed = set(text_table(), values, values, c.words);
    EXPECT_EQ(printed.empty(), !c.refused) << c.words << ": " << printed;
    EXPECT_EQ(values.Path, c.path) << c.words;
    EXPECT_EQ(values.Style, c.style) << c.words;
  }
}

TEST(OptionTable, AnnouncesTheRecordsDefaults) {
  std::ostringstream out;
  print_option_lines(out, text_table());
  // The defaults come from the record's member initialisers, so they are written down in one
  // place. An empty string is announced as <empty>, the same word that sets one, and the combo
  // choices keep the order of STYLES even though the default is not the first.
  EXPECT_EQ(out.str(),
            "option name Book Path type string default <empty>\n"
            "option name Style type combo default Normal var Solid var Normal var Risky\n"
            "option name Flag type check default true\n");
}

TEST(EngineOptions, TablebaseSettingsAndTheirRanges) {
  if (!tablebases_supported()) GTEST_SKIP() << "built without the tablebase library";
  const struct {
    const char* words;
    EngineOptions expected;
  } cases[] = {
      {"name SyzygyProbeDepth value 12", {.SyzygyProbeDepth = 12}},
      {"name syzygyprobedepth value 0", {.SyzygyProbeDepth = 1}},
      {"name SyzygyProbeDepth value 500", {.SyzygyProbeDepth = 100}},
      {"name SyzygyProbeLimit value 0", {.SyzygyProbeLimit = 0}},
      {"name SyzygyProbeLimit value 9", {.SyzygyProbeLimit = 7}},
      {"name Syzygy50MoveRule value false", {.Syzygy50MoveRule = false}},
  };
  // The ranges seen here are 1 to 100 for the probe depth and an upper end of 7 for the probe
  // limit; a limit of 0 is a legal value and is kept.
  for (const auto& c : cases) {
    std::string printed;
    const auto engine = engine_after(c.words, printed);
    const EngineOptions& options = engine->options;
    EXPECT_EQ(printed, "") << c.words;
    EXPECT_EQ(options.SyzygyProbeDepth, c.expected.SyzygyProbeDepth) << c.words;
    EXPECT_EQ(options.SyzygyProbeLimit, c.expected.SyzygyProbeLimit) << c.words;
    EXPECT_EQ(options.Syzygy50MoveRule, c.expected.Syzygy50MoveRule) << c.words;
  }
}

// Each answer is one info line per folder that gives no table, then one that
// counts what was loaded; the path is kept as given.
TEST(EngineOptions, SyzygyPathLoadsAtOnceAndNamesBadFolders) {
  if (!tablebases_supported()) GTEST_SKIP() << "built without the tablebase library";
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
      {three + ":" + none,
       {"info string SyzygyPath: no tables in '" + none + "'",
        "info string Syzygy: 2 win/draw/loss and 2 distance-to-zero tables, up to 3 pieces"},
       3},
      {missing,
       {"info string SyzygyPath: no folder '" + missing + "'", "info string Syzygy: no tables found, none loaded"},
       0},
      {"<empty>", {"info string Syzygy tables unloaded"}, 0},
  };
  for (const auto& c : cases) {
    std::string printed;
    const auto engine = engine_after("name SyzygyPath value " + c.path, printed);
    std::string expected;
    // The whole output is compared, so the order counts too: complaints about folders come first,
    // in the order of the path, and the summary line last.
    for (const std::string& line : c.lines) expected += line + "\n";
    EXPECT_EQ(printed, expected) << c.path;
    EXPECT_EQ(engine->options.SyzygyPath, c.path == "<empty>" ? "" : c.path);
    // tablebase_pieces takes no engine: the loaded tables belong to the process. The cases
    // therefore rely on each load replacing the one before, as when the count falls from 4 to 3,
    // and on a path without tables leaving 0.
    EXPECT_EQ(tablebase_pieces(), c.pieces) << c.path;
  }
  load_tablebases("");
}

}  // namespace
