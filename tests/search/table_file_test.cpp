// Table files that cannot be what their names say are left out when the
// tables load: the library would abort or read out of bounds on them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "search/tablebase.h"
#include "search/tablebase_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// The bytes from `from` on replaced by random ones, the length kept.
std::string randomised_from(std::string bytes, size_t from) {
  std::mt19937 random(7);
  for (size_t i = from; i < bytes.size(); ++i) bytes[i] = char(random());
  return bytes;
}

fs::path repository_table(const std::string& file) { return fs::path(KELVARIN_SYZYGY_DATA) / file; }

TEST(TableFile, EveryTableOfTheRepositoryPasses) {
  int checked = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(KELVARIN_SYZYGY_DATA)) {
    const std::string suffix = entry.path().extension().string();
    if (suffix != ".rtbw" && suffix != ".rtbz") continue;
    EXPECT_EQ(table_file_fault(entry.path()), "") << entry.path();
    ++checked;
  }
  EXPECT_EQ(checked, 70);
}

TEST(TableFile, MaterialOfTheName) {
  const std::optional<TableMaterial> m = table_material("KRPvKB");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->count[WHITE][ROOK], 1);
  EXPECT_EQ(m->count[WHITE][PAWN], 1);
  EXPECT_EQ(m->count[BLACK][BISHOP], 1);
  EXPECT_EQ(m->pieces(), 5);
  EXPECT_TRUE(m->has_pawns());
  EXPECT_FALSE(m->symmetric());
  EXPECT_TRUE(table_material("KPvKP")->symmetric());
  for (const char* name : {"KRvk", "KRK", "RvK", "KRv", "KQQQQvKQQ", "", "KXvK"})
    EXPECT_FALSE(table_material(name)) << name;
}

// Each fault as a user's copy may have it, made from a good file.
TEST(TableFile, DamagedOrMisnamedFilesAreRefused) {
  const struct {
    const char* what;
    const char* source;  // a repository file
    const char* name;    // the copy's name
    std::function<std::string(std::string)> damage;
    const char* fault;
  } cases[] = {
      {"another table's file", "KRvK.rtbw", "KQvK.rtbw", [](std::string b) { return b; },
       "its header describes other pieces than KQvK"},
      {"another four-piece table's file", "KRvKN.rtbz", "KRvKB.rtbz", [](std::string b) { return b; },
       "its header describes other pieces than KRvKB"},
      {"the other kind of table", "KRvK.rtbz", "KRvK.rtbw", [](std::string b) { return b; },
       "it is no win/draw/loss table"},
      {"cut short", "KRvKN.rtbw", "KRvKN.rtbw", [](std::string b) { return b.substr(0, b.size() / 2); },
       "it is cut short or padded"},
      {"random bytes", "KRvKN.rtbw", "KRvKN.rtbw", [](std::string b) { return randomised_from(b, 0); },
       "it is no win/draw/loss table"},
      {"random after the magic", "KRvKN.rtbw", "KRvKN.rtbw", [](std::string b) { return randomised_from(b, 4); },
       "its header describes other pieces than KRvKN"},
      {"random after the pieces", "KPvKP.rtbz", "KPvKP.rtbz", [](std::string b) { return randomised_from(b, 30); },
       "its header is damaged"},
      // The index of KRvKN.rtbw starts at byte 6898, right after the header.
      {"random index and blocks", "KRvKN.rtbw", "KRvKN.rtbw",
       [](std::string b) {
         const std::string checksum = b.substr(b.size() - 16);
         return randomised_from(b, 6898).substr(0, b.size() - 16) + checksum;
       },
       "its index is damaged"},
  };
  TableFolders folders;
  folders.add("copies", {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path copy = fs::path(folders.path("copies")) / c.name;
    write_file(copy, c.damage(read_file(repository_table(c.source))));
    EXPECT_EQ(table_file_fault(copy), c.fault);
    fs::remove(copy);
  }
}

// The check opens a file without waiting and reads none but a regular one:
// a device (the system's null device, which a link or a path may name) is
// opened and refused, and a table file is regular on every system.
TEST(TableFile, OnlyARegularFileIsRead) {
#ifdef _WIN32
  const char* device = "NUL";
#else
  const char* device = "/dev/null";
#endif
  const platform::RegularFile null(device);
  EXPECT_TRUE(null.opened());
  EXPECT_FALSE(null.regular());
  const platform::RegularFile table(repository_table("KQvK.rtbw"));
  ASSERT_TRUE(table.regular());
  EXPECT_EQ(table.size() % 64, 16u);
  uint8_t magic[4] = {};
  ASSERT_TRUE(table.read(0, magic, sizeof magic));
  EXPECT_EQ(magic[0], 0x71);
  EXPECT_FALSE(table.read(table.size() - 2, magic, sizeof magic));
  EXPECT_FALSE(platform::RegularFile(repository_table("KQvK.rtbx")).opened());
}

// A refused table is named, the others load, and no probe reaches the
// refused one: not its own positions, nor those that captures lead into it.
TEST_F(TablebaseTest, ARefusedTableIsNamedAndNeverProbed) {
  TableFolders folders;
  folders.add("tables", {"KQvK", "KRvK", "KQvKR"});
  const fs::path misnamed = fs::path(folders.path("tables")) / "KQvK.rtbw";
  fs::copy_file(repository_table("KRvK.rtbw"), misnamed, fs::copy_options::overwrite_existing);

  const TableLoad load = load_tablebases(folders.path("tables"));
  ASSERT_EQ(load.refused.size(), 1u);
  EXPECT_EQ(load.refused[0].file, misnamed.string());
  EXPECT_EQ(load.refused[0].fault, "its header describes other pieces than KQvK");
  EXPECT_EQ(load.wdl_tables, 2);
  EXPECT_EQ(load.dtz_tables, 2);  // KQvK.rtbz is of no use without its win/draw/loss table
  EXPECT_EQ(load.largest, 3);  // KQvKR would lead into KQvK

  Board b;
  const struct {
    const char* fen;
    bool probed;
  } cases[] = {
      {"8/8/8/3k4/8/8/1Q6/K7 b - - 0 1", false},    // KQvK itself
      {"8/8/8/3k4/8/8/1Q6/K7 w - - 0 1", false},    // with the other side to move
      {"8/8/8/3K4/8/8/1q6/k7 b - - 0 1", false},    // colours swapped
      {"8/8/8/3k4/8/2r5/1Q6/K7 w - - 0 1", false},  // KQvKR: the rook can be taken
      {"8/8/8/3k4/8/8/1R6/K7 b - - 0 1", true},     // KRvK
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    set_fen(b, c.fen);
    EXPECT_EQ(probe_wdl(b).has_value(), c.probed);
    EXPECT_EQ(probe_root(b).has_value(), c.probed);
  }
}

}  // namespace
