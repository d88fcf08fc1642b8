// The "eval" command's table of terms: on the real program, every line of it
// adds up to the value it prints last.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "front/engine_process.h"

namespace {

// Every integer in the text, with its sign.
std::vector<int> integers(const std::string& text) {
  std::vector<int> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) continue;
    const size_t start = i > 0 && (text[i - 1] == '-' || text[i - 1] == '+') ? i - 1 : i;
    size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    found.push_back(std::stoi(text.substr(start, end - start)));
    i = end;
  }
  return found;
}

// One "eval" after its FEN: the table's rows and total, then the lines below
// it by label, each label apart from its text by two spaces or more.
struct EvalLines {
  std::vector<std::vector<int>> rows;
  std::vector<int> total;
  std::map<std::string, std::string> below;
  std::string last;
};

EvalLines parse(const std::vector<std::string>& lines, const std::string& fen) {
  EvalLines parsed;
  size_t i = 0;
  while (i < lines.size() && lines[i] != fen) ++i;
  EXPECT_LT(i, lines.size()) << "no FEN line";
  bool in_table = false;
  for (++i; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t gap = line.find("  ");
    const std::string label = line.substr(0, gap), text = gap == std::string::npos ? "" : line.substr(gap);
    if (label == "term") {
      in_table = true;
    } else if (label == "total") {
      parsed.total = integers(text);
      in_table = false;
    } else if (in_table) {
      parsed.rows.push_back(integers(text));
    } else if (!label.empty()) {
      parsed.below[label] = text.substr(text.find_first_not_of(' '));
    }
  }
  if (i < lines.size()) parsed.last = lines[i];
  return parsed;
}

// The number after the text's last colon, or the whole text without one.
int result_of(const std::string& text) {
  const size_t colon = text.rfind(':');
  return std::stoi(colon == std::string::npos ? text : text.substr(colon + 1));
}

// Follows the lines from the rows down to "eval = N" and checks that each
// is what the lines before it give.
void check_sums(const EvalLines& eval, const std::string& fen) {
  int value = 0;
  if (!eval.rows.empty()) {
    std::vector<int> sum(6);
    for (const std::vector<int>& row : eval.rows) {
      ASSERT_EQ(row.size(), 6u) << fen;
      EXPECT_EQ(row[4], row[0] - row[2]) << fen;
      EXPECT_EQ(row[5], row[1] - row[3]) << fen;
      for (int k = 0; k < 6; ++k) sum[k] += row[k];
    }
    EXPECT_EQ(eval.total, sum) << fen << ": the rows do not add up to the total";

    // phase/FULL_PHASE to the opening, rest/FULL_PHASE to the endgame
    const std::vector<int> phase = integers(eval.below.at("phase"));
    ASSERT_EQ(phase.size(), 4u) << fen;
    EXPECT_EQ(phase[0] + phase[2], FULL_PHASE) << fen;
    // (op * phase + eg * rest) / FULL_PHASE = blend
    const std::vector<int> blend = integers(eval.below.at("blend"));
    ASSERT_EQ(blend.size(), 6u) << fen;
    EXPECT_EQ(blend, (std::vector<int>{sum[4], phase[0], sum[5], phase[2], FULL_PHASE,
                                       (sum[4] * phase[0] + sum[5] * phase[2]) / FULL_PHASE}))
        << fen;
    // scale/FULL_SCALE, cause: blend * scale / FULL_SCALE = scaled
    const std::vector<int> scale = integers(eval.below.at("scale"));
    ASSERT_EQ(scale.size(), 6u) << fen;
    EXPECT_EQ(scale, (std::vector<int>{scale[0], FULL_SCALE, blend[5], scale[0], FULL_SCALE,
                                       blend[5] * scale[0] / FULL_SCALE}))
        << fen;
    value = fen.find(" w ") != std::string::npos ? scale[5] : -scale[5];
  } else {
    EXPECT_EQ(result_of(eval.below.at("ending")), 0) << fen << ": a table only a known draw leaves out";
  }
  EXPECT_EQ(result_of(eval.below.at("side to move")), value) << fen;
  value += result_of(eval.below.at("hanging pieces")) + result_of(eval.below.at("tempo"));
  EXPECT_EQ(eval.last, "eval = " + std::to_string(value)) << fen;
}

TEST(EvalText, EveryLineAddsUpToTheValuePrinted) {
  const struct {
    const char* fen;
    const char* shows;  // the special ending, the scale or the hanging pieces
    size_t term_rows;   // none for a known draw, one more for the corner drive of KBNK
  } cases[] = {
      {START_FEN, "16/16, nothing drawish: 0 * 16 / 16 = 0", 11},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", "side to move    Black", 11},
      {"r3r2k/8/8/Q7/4N3/8/8/7K w - - 0 1", "hanging pieces  Ne4 Qa5: -165", 11},
      {"8/8/4k3/8/8/2B5/8/K1N5 b - - 0 1", "KBNK, the lone king driven to a corner of the bishop's colour", 12},
      {"8/3k4/8/3K4/3P4/8/8/8 w - - 0 1", "KPK, drawn by the bitbase: 0", 0},
      {"3k4/8/3K4/3P4/8/8/8/8 b - - 0 1", "KPK, won by the bitbase", 11},
      {"k7/8/8/P7/3B4/2K5/8/8 w - - 0 1", "KBPK, drawn", 0},
      {"2b1k3/p7/8/8/8/8/PP6/2B1K3 b - - 0 1", "8/16, bishops of opposite colours", 11},
      {"2b1k3/p7/8/8/8/8/PP6/R1B1K3 w - - 0 1", "12/16, bishops of opposite colours, with other pieces", 11},
  };
  EngineProcess engine;
  for (const auto& c : cases) {
    engine.send(std::string("position fen ") + c.fen + "\neval");
    const std::vector<std::string> lines = engine.read_until("eval = ");
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    EXPECT_NE(text.find(c.shows), std::string::npos) << text;
    const EvalLines eval = parse(lines, c.fen);
    EXPECT_EQ(eval.rows.size(), c.term_rows) << text;
    check_sums(eval, c.fen);
  }
}

}  // namespace
