// What an analysis pane reads: the info lines' grammar, MultiPV, searchmoves,
// go mate, positions without a legal move, and a bestmove that is always the
// line last reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "front/output.h"
#include "front/session.h"
#include "front/go.h"
#include "front/input.h"
#include "front/options.h"
#include "front/reply_lines.h"
#include "search/score.h"

namespace {

// One "info" line with a score, as UCI orders its fields.
struct InfoLine {
  int depth = -1, seldepth = -1, multipv = -1;
  std::string score;  // "cp N" or "mate N"
  std::string bound;  // "", "lowerbound" or "upperbound"
  long long nodes = -1, nps = -1, hashfull = -1, time = -1;
  std::vector<std::string> pv;
};

bool is_number(const std::string& w) {
  return !w.empty() && w.find_first_not_of("-0123456789") == std::string::npos;
}

// Parses "info depth D seldepth S multipv K score (cp|mate) X [bound] nodes N
// nps N hashfull H time T [pv M...]", nothing else and nothing out of order.
std::optional<InfoLine> parse_info(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  InfoLine info;
  size_t i = 0;
  auto take = [&](const char* key, auto& field) {
    if (i + 1 >= w.size() || w[i] != key || !is_number(w[i + 1])) return false;
    field = decltype(+field)(std::stoll(w[i + 1]));
    i += 2;
    return true;
  };
  if (w.empty() || w[i++] != "info") return std::nullopt;
  if (!take("depth", info.depth) || !take("seldepth", info.seldepth) || !take("multipv", info.multipv))
    return std::nullopt;
  if (i + 2 >= w.size() || w[i] != "score" || (w[i + 1] != "cp" && w[i + 1] != "mate") || !is_number(w[i + 2]))
    return std::nullopt;
  info.score = w[i + 1] + " " + w[i + 2];
  i += 3;
  if (i < w.size() && (w[i] == "lowerbound" || w[i] == "upperbound")) info.bound = w[i++];
  if (!take("nodes", info.nodes) || !take("nps", info.nps) || !take("hashfull", info.hashfull) ||
      !take("time", info.time))
    return std::nullopt;
  if (i < w.size()) {
    if (w[i++] != "pv" || i == w.size()) return std::nullopt;  // no "pv" without moves
    info.pv.assign(w.begin() + long(i), w.end());
  }
  return info;
}

class Analysis : public testing::Test {
 protected:
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  UciOutput out{std::cout};
  // Reads nothing: its input is the test's own.
  std::unique_ptr<UciSession> session = std::make_unique<UciSession>(*engine, out);
  EngineOptions& options = session->options;

  void SetUp() override { apply_sizes(*session); }

  // "position fen ..." and "go ..." in the engine; the lines printed.
  std::vector<std::string> go(const std::string& fen, const std::string& words) {
    EXPECT_EQ(engine->set_position(fen), std::nullopt) << fen;
    engine->configure(options);
    std::istringstream stream(words);
    testing::internal::CaptureStdout();
    go_command(*session, stream);
    engine->wait();
    return lines_of(testing::internal::GetCapturedStdout());
  }

  // The info lines with a score; every one of them must parse.
  static std::vector<InfoLine> scored(const std::vector<std::string>& lines) {
    std::vector<InfoLine> infos;
    for (const std::string& line : lines) {
      if (!starts_with(line, "info") || line.find(" score ") == std::string::npos) continue;
      const std::optional<InfoLine> info = parse_info(line);
      EXPECT_TRUE(info) << line;
      if (!info) continue;
      // A bound is no proof of a mate or a tablebase result.
      if (!info->bound.empty()) {
        EXPECT_FALSE(starts_with(info->score, "mate ") || std::abs(std::stoi(info->score.substr(3))) >= TB_RANGE)
            << line;
      }
      infos.push_back(*info);
    }
    return infos;
  }
};

constexpr const char* MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";

TEST_F(Analysis, InfoLinesFollowTheGrammar) {
  options.multipv = 3;
  const std::vector<std::string> lines = go(MIDDLEGAME, "depth 9");
  const std::vector<InfoLine> infos = scored(lines);
  ASSERT_FALSE(infos.empty());
  for (const InfoLine& info : infos) {
    EXPECT_GE(info.seldepth, info.depth);
    EXPECT_GE(info.multipv, 1);
    EXPECT_LE(info.multipv, 3);
    EXPECT_GE(info.hashfull, 0);
    EXPECT_LE(info.hashfull, 1000);
    EXPECT_FALSE(info.pv.empty());
  }
  EXPECT_TRUE(starts_with(lines.back(), "bestmove "));
}

TEST_F(Analysis, MultiPVLinesAreDistinctSortedAndNoMoreThanTheMoves) {
  const struct {
    const char* fen;
    int multipv;
    int lines;  // per completed depth
  } cases[] = {
      {MIDDLEGAME, 4, 4},
      {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 8, 5},  // the black king has five moves
      {"k7/8/8/8/8/8/7P/6rK w - - 0 1", 3, 1},   // one legal move
  };
  for (const auto& c : cases) {
    options.multipv = c.multipv;
    const std::vector<InfoLine> infos = scored(go(c.fen, "depth 6"));
    std::vector<InfoLine> last;  // the exact lines of the deepest iteration
    for (const InfoLine& info : infos) {
      if (!info.bound.empty()) continue;
      if (!last.empty() && info.depth != last.back().depth) last.clear();
      last.push_back(info);
    }
    ASSERT_EQ(int(last.size()), c.lines) << c.fen;
    std::set<std::string> first_moves;
    for (int k = 0; k < c.lines; ++k) {
      EXPECT_EQ(last[k].multipv, k + 1) << c.fen;
      first_moves.insert(last[k].pv.at(0));
      if (k > 0 && last[k].score.rfind("cp", 0) == 0 && last[k - 1].score.rfind("cp", 0) == 0) {
        EXPECT_LE(std::stoi(last[k].score.substr(3)), std::stoi(last[k - 1].score.substr(3))) << c.fen;
      }
    }
    EXPECT_EQ(int(first_moves.size()), c.lines) << c.fen;
  }
}

TEST_F(Analysis, GoWords) {
  const struct {
    const char* fen;
    const char* words;
    std::set<std::string> bestmoves;
    const char* info_string;  // a word an info string must name, or nullptr
    const char* last_score;   // of the last line, or nullptr
  } cases[] = {
      {START_FEN, "searchmoves a2a3 depth 6", {"a2a3"}, nullptr, nullptr},
      {START_FEN, "depth 5 searchmoves h2h3 a2a4", {"h2h3", "a2a4"}, nullptr, nullptr},
      {START_FEN, "searchmoves g1h3 zz99 depth 4", {"g1h3"}, "zz99", nullptr},
      // Mate in two found: the search ends by itself, with no other limit.
      {"k7/8/2K5/8/8/8/8/1R6 w - - 0 1", "mate 2", {"c6c7"}, nullptr, "mate 2"},
      // No mate in one here: the depth ends the search.
      {MIDDLEGAME, "mate 1 depth 5", {}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = go(c.fen, c.words);
    ASSERT_FALSE(lines.empty()) << c.words;
    ASSERT_TRUE(starts_with(lines.back(), "bestmove ")) << c.words;
    const std::string best = lines.back().substr(9, lines.back().find(' ', 9) - 9);
    if (!c.bestmoves.empty()) {
      EXPECT_TRUE(c.bestmoves.count(best)) << c.words << ": " << lines.back();
    }
    const std::vector<InfoLine> infos = scored(lines);
    ASSERT_FALSE(infos.empty()) << c.words;
    // Only the moves asked for are searched at the root.
    if (std::string(c.words).find("searchmoves") != std::string::npos) {
      for (const InfoLine& info : infos) EXPECT_TRUE(c.bestmoves.count(info.pv.at(0))) << c.words;
    }
    if (c.info_string) {
      bool named = false;
      for (const std::string& line : lines)
        named |= starts_with(line, "info string") && line.find(c.info_string) != std::string::npos;
      EXPECT_TRUE(named) << c.words;
    }
    if (c.last_score) {
      EXPECT_EQ(infos.back().score, c.last_score) << c.words;
    }
  }
}

TEST_F(Analysis, NoLegalMoveGivesOneLineAndTheNullMove) {
  const struct {
    const char* fen;
    const char* line;
  } cases[] = {
      {"R6k/6pp/8/8/8/8/8/6K1 b - - 0 1", "info depth 0 score mate 0"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"},
  };
  for (const auto& c : cases) {
    for (int multipv : {1, 3}) {
      options.multipv = multipv;
      EXPECT_EQ(go(c.fen, "depth 5"), (std::vector<std::string>{c.line, "bestmove 0000"})) << c.fen;
    }
  }
}

// Whenever the search stops, "bestmove" is the first move of the last line
// reported for the first line, and "ponder" its second where it has one. A
// short search shows no bound, but for the last line where the answer is a
// move that only a failed-high search has proven. Node budgets at every few
// thousand nodes stop it in all kinds of places, inside iterations among them.
TEST_F(Analysis, BestmoveAndPonderAreTheLastReportedLine) {
  int inside = 0;
  for (const char* fen : {MIDDLEGAME, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}) {
    for (int nodes = 2000; nodes <= 120000; nodes += 3000) {
      SCOPED_TRACE(std::string(fen) + " nodes " + std::to_string(nodes));
      engine->clear_table();
      const std::vector<std::string> lines = go(fen, "nodes " + std::to_string(nodes));
      const std::vector<InfoLine> infos = scored(lines);
      std::vector<const InfoLine*> firsts;
      for (const InfoLine& info : infos)
        if (info.multipv == 1) firsts.push_back(&info);
      ASSERT_FALSE(firsts.empty());
      const std::vector<std::string>& pv = firsts.back()->pv;
      if (pv.size() > 1) {
        EXPECT_EQ(lines.back(), "bestmove " + pv.at(0) + " ponder " + pv[1]);
      } else {
        EXPECT_TRUE(starts_with(lines.back() + " ", "bestmove " + pv.at(0) + " ")) << lines.back();
      }
      for (size_t k = 0; k + 1 < infos.size(); ++k) EXPECT_EQ(infos[k].bound, "") << k;
      if (!infos.back().bound.empty()) {
        EXPECT_EQ(infos.back().bound, "lowerbound");
        ASSERT_GE(firsts.size(), 2u);
        EXPECT_NE(firsts[firsts.size() - 2]->pv.at(0), pv.at(0));
      }
      inside += starts_with(lines[lines.size() - 2], "info nodes ");
    }
  }
  EXPECT_GT(inside, 0) << "no case stopped inside an iteration";
}

}  // namespace
