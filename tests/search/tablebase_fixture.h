// The repository's 3- and 4-piece Syzygy tables loaded for a test, folders
// of some of them for tests of paths, and the independent prober's answers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "movegen/movegen.h"
#include "platform/platform.h"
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

// The folders joined as SyzygyPath takes them on this system.
inline std::string folder_list(std::initializer_list<std::string> folders) {
  std::string list;
  const std::string separator(1, platform::folder_list_separator());
  for (const std::string& folder : folders) list += (list.empty() ? "" : separator) + folder;
  return list;
}

// Folders under one fresh temporary folder, removed with it. Any tables are
// unloaded first: Windows removes no file that is mapped, and under wine the
// removal then waits for ever.
class TableFolders {
 public:
  TableFolders()
      : root_(std::filesystem::temp_directory_path() / ("kelvarin-tables-" + std::to_string(getpid()) + "-" +
                                                         std::to_string(++created_))) {
    std::filesystem::create_directories(root_);
  }
  ~TableFolders() {
    load_tablebases("");
    std::filesystem::remove_all(root_);
  }
  TableFolders(const TableFolders&) = delete;
  TableFolders& operator=(const TableFolders&) = delete;

  // A folder holding both files of each named table, or only those with the suffixes given.
  void add(const std::string& folder, std::initializer_list<const char*> tables,
           std::initializer_list<std::string_view> suffixes = {WDL_SUFFIX, DTZ_SUFFIX}) {
    const std::filesystem::path to = root_ / platform::path_of_text(folder);
    std::filesystem::create_directories(to);
    for (const char* table : tables)
      for (const std::string_view suffix : suffixes)
        std::filesystem::copy_file(std::filesystem::path(KELVARIN_SYZYGY_DATA) / (table + std::string(suffix)),
                                   to / (table + std::string(suffix)));
  }
  // A folder holding every file of the repository's tables with the suffix.
  void add_every(const std::string& folder, std::string_view suffix) {
    std::filesystem::create_directories(root_ / folder);
    for (const auto& entry : std::filesystem::directory_iterator(KELVARIN_SYZYGY_DATA))
      if (entry.path().extension() == suffix)
        std::filesystem::copy_file(entry.path(), root_ / folder / entry.path().filename());
  }
  // In UTF-8, as the GUI names it.
  std::string path(const std::string& folder) const {
    return platform::text_of_path(root_ / platform::path_of_text(folder));
  }

 private:
  static inline int created_ = 0;
  std::filesystem::path root_;
};

// One position of the fixture and the prober's answer.
struct FathomProbe {
  std::string fen;
  std::string wdl;  // "Win", "CursedWin", "Draw", "BlessedLoss" or "Loss"
  int dtz;
  std::set<std::string> winning, drawing, losing;
};

inline std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

inline std::set<std::string> move_set(const std::string& list) {
  std::set<std::string> moves;
  std::istringstream in(list);
  for (std::string move; std::getline(in, move, ',');)
    if (!trimmed(move).empty()) moves.insert(trimmed(move));
  return moves;
}

inline std::vector<FathomProbe> fathom_probes() {
  std::ifstream in(KELVARIN_FATHOM_PROBES);
  std::vector<FathomProbe> probes;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream fields_in(line);
    for (std::string field; std::getline(fields_in, field, '|');) fields.push_back(trimmed(field));
    fields.resize(6);
    probes.push_back({fields[0], fields[1], std::stoi(fields[2]), move_set(fields[3]), move_set(fields[4]),
                      move_set(fields[5])});
  }
  return probes;
}

// Whether the prober's name of a move names it: algebraic notation without
// check marks, the piece's file or rank or both where two could go (it does
// not always pick the one the standard picks).
inline bool names(const Board& b, Move m, std::string name) {
  const Square from = move_from(m), to = move_to(m);
  const size_t promotion = name.find('=');
  if ((promotion != std::string::npos) != (move_kind(m) == PROMOTION)) return false;
  if (promotion != std::string::npos) {
    if (name.substr(promotion + 1) != std::string(1, piece_letters[WHITE][promotion_type(m)])) return false;
    name.erase(promotion);
  }
  const size_t capture = name.find('x');
  if ((capture != std::string::npos) != (b.piece_on[to] != NO_PIECE || move_kind(m) == EN_PASSANT)) return false;
  if (capture != std::string::npos) name.erase(capture, 1);
  if (name.size() < 2 || name.substr(name.size() - 2) != square_to_text(to)) return false;
  name.erase(name.size() - 2);
  const bool piece_named = !name.empty() && std::isupper(static_cast<unsigned char>(name[0]));
  const PieceType piece = b.piece_on[from];
  if (piece_named ? piece == PAWN || name[0] != piece_letters[WHITE][piece] : piece != PAWN) return false;
  for (const char c : name.substr(piece_named ? 1 : 0))
    if (c != square_to_text(from)[0] && c != square_to_text(from)[1]) return false;
  return true;
}

// The prober's three lists: a cursed win and a blessed loss are drawn moves to it.
inline const std::set<std::string>& listed_with(const FathomProbe& p, TableResult r) {
  return r == TableResult::Win ? p.winning : r == TableResult::Loss ? p.losing : p.drawing;
}
