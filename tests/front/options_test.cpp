// "setoption": names, values, ranges and unreadable values.
#include "front/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "search/tt.h"

namespace {

class OptionsTest : public testing::Test {
 protected:
  void TearDown() override {
    Hash = 16;
    Contempt = 25;
    Ponder = false;
    UCI_LimitStrength = false;
    UCI_Elo = 1500;
  }

  // Runs the words after "setoption"; what it printed.
  static std::string set(const std::string& words) {
    std::istringstream stream(words);
    stream >> std::boolalpha;
    testing::internal::CaptureStdout();
    setoption_command(stream);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(OptionsTest, ValuesAreStored) {
  EXPECT_EQ(set("name Hash value 64"), "");
  EXPECT_EQ(Hash, 64);
  set("name Contempt value -0");
  EXPECT_EQ(Contempt, 0);
  set("name Contempt value +40");
  EXPECT_EQ(Contempt, 40);
  set("name Ponder value true");
  EXPECT_TRUE(Ponder);
  set("name UCI_LimitStrength value true");
  EXPECT_TRUE(UCI_LimitStrength);
  set("name UCI_Elo value 2000");
  EXPECT_EQ(UCI_Elo, 2000);
  set("name Ponder value false");
  EXPECT_FALSE(Ponder);
}

TEST_F(OptionsTest, NumbersOutsideTheRangeAreClamped) {
  const struct {
    const char* words;
    int32_t* option;
    int32_t value;
  } cases[] = {
      {"name Hash value 0", &Hash, 1},           {"name Hash value 100000", &Hash, 8192},
      {"name Contempt value -5", &Contempt, 0},  {"name Contempt value 101", &Contempt, 100},
      {"name UCI_Elo value 1000", &UCI_Elo, 1500}, {"name UCI_Elo value 99999999999", &UCI_Elo, 2700},
  };
  for (const auto& c : cases) {
    set(c.words);
    EXPECT_EQ(*c.option, c.value) << c.words;
  }
}

TEST_F(OptionsTest, UnreadableValuesChangeNothing) {
  const char* words[] = {"name Hash value lots", "name Hash value 64MB", "name Hash value", "name Hash",
                         "name Ponder value 1",  "name Ponder value True"};
  for (const char* w : words) {
    const std::string printed = set(w);
    EXPECT_EQ(printed.rfind("info string ", 0), 0u) << w;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << w;
  }
  EXPECT_EQ(Hash, 16);
  EXPECT_FALSE(Ponder);
}

TEST_F(OptionsTest, UnknownNamesAndMissingNameAreIgnored) {
  for (const char* w : {"name hash value 64", "name ponder value true", "nam Hash value 64", "", "name"})
    EXPECT_EQ(set(w), "") << w;
  EXPECT_EQ(Hash, 16);
  EXPECT_FALSE(Ponder);
}

TEST_F(OptionsTest, ClearHashEmptiesTheTableAtOnce) {
  tt.resize(uint64_t(1) << 20);
  tt.new_search();
  tt.store(0x123456789ABCDEF0, Bound::Exact, 3, 1, 1, 0x0C1C);
  set("name Clear Hash");
  EXPECT_EQ(tt.probe(0x123456789ABCDEF0), nullptr);
  EXPECT_EQ(tt.generation, 0);
}

TEST_F(OptionsTest, HashTakesEffectWhenTheTableIsSized) {
  tt.resize(uint64_t(1) << 20);
  set("name Hash value 100");
  EXPECT_EQ(tt.bucket_count, 16384u);
  size_table_to_hash();
  EXPECT_EQ(tt.bucket_count, (uint64_t(64) << 20) / 64);
  EXPECT_EQ(Hash, 100);
}

}  // namespace
