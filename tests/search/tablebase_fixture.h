// The repository's 3- and 4-piece Syzygy tables loaded for a test, and
// folders of some of them for tests of paths.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "search/tablebase.h"

// Loads every table of the repository, and unloads them after the test: the
// library's tables belong to the whole process.
class TablebaseTest : public testing::Test {
 protected:
  TableLoad loaded;

  void SetUp() override {
    if (!tablebases_supported()) GTEST_SKIP() << "built without the tablebase library";
    loaded = load_tablebases(KELVARIN_SYZYGY_DATA);
  }
  void TearDown() override { load_tablebases(""); }
};

// Folders under one fresh temporary folder, removed with it.
class TableFolders {
 public:
  TableFolders()
      : root_(std::filesystem::temp_directory_path() / ("kelvarin-tables-" + std::to_string(getpid()) + "-" +
                                                         std::to_string(++created_))) {
    std::filesystem::create_directories(root_);
  }
  ~TableFolders() { std::filesystem::remove_all(root_); }
  TableFolders(const TableFolders&) = delete;
  TableFolders& operator=(const TableFolders&) = delete;

  // A folder holding both files of each named table.
  void add(const std::string& folder, std::initializer_list<const char*> tables) {
    std::filesystem::create_directories(root_ / folder);
    for (const char* table : tables)
      for (const char* suffix : {".rtbw", ".rtbz"})
        std::filesystem::copy_file(std::filesystem::path(KELVARIN_SYZYGY_DATA) / (std::string(table) + suffix),
                                   root_ / folder / (std::string(table) + suffix));
  }
  std::string path(const std::string& folder) const { return (root_ / folder).string(); }

 private:
  static inline int created_ = 0;
  std::filesystem::path root_;
};
