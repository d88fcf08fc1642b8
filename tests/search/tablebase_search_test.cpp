// The search with the tables: the root keeps only the moves of the best
// result, the probes below it score in the tablebase band, and won endings
// are won within the fifty-move rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "front/info_lines.h"
#include "front/output.h"
#include "movegen/movegen.h"
#include "search/tablebase_fixture.h"
#include "search/test_search.h"

namespace {

// Keeps each line the search reports, and its moves.
class KeptLines final : public SearchReporter {
 public:
  std::vector<LineReport> lines;
  std::vector<std::vector<Move>> pvs;  // pvs[k]: the moves of lines[k]
  void line(const LineReport& report) override {
    lines.push_back(report);
    pvs.emplace_back(report.pv.begin(), report.pv.end());
  }
  void counts(const SearchCounts&) override {}
  void current_move(const CurrentMoveReport&) override {}
  void no_move(bool) override {}
  void best_move(Move, Move) override {}
};

class TablebaseSearch : public TablebaseTest {
 protected:
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  const Board& board = engine->position();
  EngineConfig config{.contempt = 0};
  UciOutput out{std::cout};

  void SetUp() override {
    TablebaseTest::SetUp();
    engine->resize({.hash_mb = 16, .threads = 1});
  }

  void set_position(const std::string& fen, const std::vector<std::string>& moves = {}) {
    ASSERT_EQ(engine->set_position(fen, moves), std::nullopt) << fen;
  }

  // Searches the engine's position with `config`; the info lines are kept in `printed`.
  SearchResult search(const SearchLimits& limits) {
    engine->configure(config);
    testing::internal::CaptureStdout();
    InfoLines info(out, board);
    engine->start_search(limits, info);
    const SearchResult result = engine->wait();
    printed = testing::internal::GetCapturedStdout();
    return result;
  }

  SearchResult search_to(int depth) {
    SearchLimits limits;
    limits.depth = depth;
    return search(limits);
  }

  // Searches the engine's position with `config` to `depth`, keeping the reports as values.
  KeptLines kept_lines_to(int depth) {
    engine->configure(config);
    KeptLines kept;
    SearchLimits limits;
    limits.depth = depth;
    engine->start_search(limits, kept);
    engine->wait();
    return kept;
  }

  // The number after `key` in the last info line, or -1.
  long long last_field(const std::string& key) const {
    long long value = -1;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      for (std::string w; words >> w;)
        if (w == key && words >> w) value = std::stoll(w);
    }
    return value;
  }

  std::string printed;
};

// Searches each fixture position one ply, too shallow to see what the tables
// see, and checks its move against the prober's lists: a winning move where
// the root wins, a losing one only where every move loses, and else one it
// lists as drawing (a cursed win or blessed loss among them: the fifty-move
// rule makes those draws).
TEST_F(TablebaseSearch, ChosenMovesKeepTheIndependentProbersResult) {
  int searched = 0;
  for (const FathomProbe& p : fathom_probes()) {
    SCOPED_TRACE(p.fen);
    set_position(p.fen);
    const SearchResult result = search_to(1);
    const std::set<std::string>& best_list = p.wdl == "Win" ? p.winning : p.wdl == "Loss" ? p.losing : p.drawing;
    EXPECT_EQ(std::count_if(best_list.begin(), best_list.end(),
                            [&](const std::string& n) { return names(board, result.best, n); }),
              1)
        << move_to_text(board, result.best);
    ++searched;
  }
  EXPECT_GE(searched, 300);
}

// A root the tables cover shows their result on every line, as the
// independent prober gives it (the fifty-move rule makes a cursed win or a
// blessed loss a draw): a draw 0, a win or loss in the tablebase band or as a
// mate, and the certain win, draw or loss. The search alone, to this depth,
// would often show its material edge.
TEST_F(TablebaseSearch, EveryLineOfARootTheTablesCoverShowsTheirResult) {
  config.multipv = 3;
  for (const FathomProbe& p : fathom_probes()) {
    SCOPED_TRACE(p.fen + " " + p.wdl);
    set_position(p.fen);
    const KeptLines kept = kept_lines_to(4);
    ASSERT_FALSE(kept.lines.empty());
    for (const LineReport& line : kept.lines) {
      EXPECT_EQ(line.bound, Bound::Exact);
      if (p.wdl == "Win") {
        EXPECT_GE(line.score, TB_RANGE);
        EXPECT_EQ(line.wdl, CERTAIN_WIN);
      } else if (p.wdl == "Loss") {
        EXPECT_LE(line.score, -TB_RANGE);
        EXPECT_EQ(line.wdl, CERTAIN_LOSS);
      } else {
        EXPECT_EQ(line.score, 0);
        EXPECT_EQ(line.wdl, CERTAIN_DRAW);
      }
    }
  }
}

// With only the win/draw/loss files the root is ranked all the same, and
// shows their result: a drawn root no longer shows the search's edge.
TEST_F(TablebaseSearch, WithOnlyWinDrawLossFilesEveryLineShowsTheirResult) {
  TableFolders folders;
  folders.add_every("wdl", WDL_SUFFIX);
  ASSERT_EQ(load_tablebases(folders.path("wdl")).dtz_tables, 0);
  config.multipv = 3;
  const struct {
    const char* fen;
    TableOutcome outcome;
  } cases[] = {
      {"8/8/1b6/8/5R2/6K1/8/3k4 b - - 0 1", TableOutcome::DRAW},  // the search alone: cp -25
      {"8/8/8/3k4/8/2r5/1Q6/K7 w - - 0 1", TableOutcome::WIN},
      {"8/8/8/8/8/3k4/8/R3K3 b - - 0 1", TableOutcome::LOSS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    set_position(c.fen);
    const KeptLines kept = kept_lines_to(6);
    ASSERT_FALSE(kept.lines.empty());
    for (const LineReport& line : kept.lines) {
      if (c.outcome == TableOutcome::DRAW) {
        EXPECT_EQ(line.score, 0);
        EXPECT_EQ(line.wdl, CERTAIN_DRAW);
      } else {
        EXPECT_GE(c.outcome == TableOutcome::WIN ? line.score : -line.score, TB_RANGE);
      }
    }
  }
}

// Plays the line on a board of the position: false at the first move that is not legal there.
bool plays_legally(const std::string& fen, const std::vector<Move>& line, Board& b) {
  set_fen(b, fen);
  for (const Move m : line) {
    Move list[MAX_MOVES];
    Move* const end = gen_moves(b, list);
    if (std::find(list, end, m) == end) return false;
    play(b, m);
  }
  return true;
}

bool checkmated(const Board& b) {
  Move list[MAX_MOVES];
  return b.st->checkers && gen_moves(b, list) == list;
}

// Where the distance-to-zero tables rank a won or lost root, its lines are
// their moves in order, the quicker wins (or the slower losses) first, and
// each scores TB_WIN_SCORE less its distance (a loss the negation): the
// distances are the independent prober's, one more than it gives for the
// position after the move (1 for a move that zeroes). Each line goes on
// from the tables to mate or well past the zeroing; a mate the search finds
// stays a mate.
TEST_F(TablebaseSearch, MultiPvLinesOfATableRootAreRankedAndScoredByTheirDistances) {
  const struct {
    const char* fen;
    std::vector<int> distances;  // of the lines, best first; 0: a mate the search finds
    bool won;
  } cases[] = {
      {"8/8/8/8/8/3k4/8/R3K3 w - - 0 1", {21, 27, 29}, true},  // a1a4, a1a5, then the moves of 29
      {"8/8/8/8/8/3k4/8/R3K3 b - - 0 1", {28, 28, 26}, false},  // d3c4 and d3d4, then d3e4
      {"8/8/8/3k4/8/2r5/1Q6/K7 w - - 0 1", {1, 57, 57}, true},  // taking the rook zeroes
      {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", {0, 0, 0}, true},      // Qb8 mates, and others in two
  };
  config.multipv = 3;
  Board b;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    set_position(c.fen);
    const KeptLines kept = kept_lines_to(8);
    ASSERT_GE(kept.lines.size(), 3u);
    const size_t last = kept.lines.size() - 3;  // the last iteration's three lines
    for (size_t k = 0; k < 3; ++k) {
      const LineReport& line = kept.lines[last + k];
      const std::vector<Move>& pv = kept.pvs[last + k];
      SCOPED_TRACE("line " + std::to_string(k + 1) + ": " + (pv.empty() ? "" : move_to_text(board, pv[0])));
      EXPECT_EQ(line.multipv, int(k) + 1);
      EXPECT_EQ(line.bound, Bound::Exact);
      if (k > 0) {
        EXPECT_LE(line.score, kept.lines[last + k - 1].score);
      }
      const int distance = c.distances[k];
      if (distance == 0) {
        EXPECT_GE(line.score, MATE_RANGE);
        continue;
      }
      EXPECT_EQ(line.score, c.won ? TB_WIN_SCORE - distance : distance - TB_WIN_SCORE);
      ASSERT_TRUE(plays_legally(c.fen, pv, b));
      EXPECT_TRUE(checkmated(b) || (pv.size() > 10 && int(pv.size()) > distance)) << pv.size();
    }
  }
}

// Without the tables the same root shows the search's own score.
TEST_F(TablebaseSearch, WithoutTheTablesTheSearchsScoreStands) {
  load_tablebases("");
  set_position("8/8/4k3/8/8/8/8/KBN5 w - - 0 1");  // a win the tables would score in their band
  const KeptLines kept = kept_lines_to(4);
  ASSERT_FALSE(kept.lines.empty());
  EXPECT_GT(kept.lines.back().score, 100);
  EXPECT_LT(kept.lines.back().score, TB_RANGE);
}

// Late in the fifty moves only the fastest win is kept; once none is left in
// time, a cursed win is kept over the real draws.
TEST_F(TablebaseSearch, LateWinsAndCursedWins) {
  set_position("8/8/8/3k4/8/8/1Q6/K7 w - - 85 1");
  EXPECT_EQ(move_to_text(board, search_to(6).best), "b2f6");  // the one move that still wins in time
  set_position("8/8/8/3k4/8/8/1Q6/K7 w - - 90 1");
  const Move cursed = search_to(6).best;
  const std::optional<RootTable> root = probe_root(board);
  ASSERT_TRUE(root);
  ASSERT_EQ(root->result, TableResult::CursedWin);
  const auto it = std::find_if(root->moves.begin(), root->moves.end(),
                               [&](const TableMove& tm) { return tm.move == cursed; });
  ASSERT_NE(it, root->moves.end());
  EXPECT_EQ(it->result, TableResult::CursedWin) << move_to_text(board, cursed);
}

// Without the rule, every move that wins at all is a win.
TEST_F(TablebaseSearch, WithoutTheFiftyMoveRuleASlowWinIsAWin) {
  set_position("8/8/8/3k4/8/8/1Q6/K7 w - - 85 1");
  SearchLimits limits;
  limits.depth = 1;
  config.multipv = 256;
  search(limits);
  const long long with_rule_lines = std::count(printed.begin(), printed.end(), '\n');
  config.syzygy_50_move_rule = false;
  search(limits);
  const long long without_rule_lines = std::count(printed.begin(), printed.end(), '\n');
  EXPECT_EQ(with_rule_lines, 1);      // only Qf6
  EXPECT_EQ(without_rule_lines, 22);  // all but Qd4 and Qe5, which give the queen away
}

TEST_F(TablebaseSearch, TbhitsCountTheRootAndTheProbesBelowIt) {
  // Black can take the rook or the pawn: those children are probed.
  set_position("8/8/8/8/3k4/2R1P3/8/K7 b - - 0 1");
  Move list[MAX_MOVES];
  const long long root_moves = gen_moves(board, list) - list;
  search_to(1);
  EXPECT_EQ(last_field("tbhits"), root_moves);  // each ranked by the root probe
  search_to(6);
  EXPECT_GT(last_field("tbhits"), root_moves);
  EXPECT_NE(printed.find(" tbhits "), std::string::npos);
}

TEST_F(TablebaseSearch, CastlingRightsAreNotProbedAndLimitsTurnProbesOff) {
  const struct {
    const char* fen;
    int32_t probe_limit;
    bool probed;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", SYZYGY_PROBE_PIECES, false},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", SYZYGY_PROBE_PIECES, true},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", 2, false},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen + std::string(" limit ") + std::to_string(c.probe_limit));
    set_position(c.fen);
    SearchLimits limits;
    limits.depth = 1;
    config.syzygy_probe_limit = c.probe_limit;
    search(limits);
    EXPECT_EQ(last_field("tbhits") > 0, c.probed) << printed;
  }
}

TEST_F(TablebaseSearch, TablebaseWinsScoreBelowTheMatesAndPrintAsCentipawns) {
  // Queen against knight: won for White, with no mate in sight at this depth.
  set_position("8/8/8/8/8/1k6/3n4/K1Q5 w - - 0 1");
  const SearchResult result = search_to(8);
  EXPECT_GE(result.score, TB_RANGE);
  EXPECT_LT(result.score, MATE_RANGE);
  EXPECT_NE(printed.find("score cp "), std::string::npos);
  EXPECT_EQ(printed.find("score mate"), std::string::npos);
}

// A node below the root that the tables know: a win is a lower bound, a loss
// an upper one, a draw exact; each ends the node when it settles the window,
// and is stored with its bound at a depth any later search accepts.
TEST_F(TablebaseTest, ProbedNodesScoreInTheBandBelowTheMates) {
  const struct {
    const char* fen;
    int alpha, beta;
    NodeType type;
    int score;  // at ply 1
    Bound stored;
  } cases[] = {
      {"8/8/8/3k4/8/8/1Q6/K7 w - - 0 1", 0, 1, Cut, TB_WIN_SCORE - 1, Bound::Lower},
      {"8/8/8/3k4/8/8/1Q6/K7 b - - 0 1", 0, 1, Cut, 1 - TB_WIN_SCORE, Bound::Upper},
      {"8/8/1b6/8/5R2/6K1/8/3k4 w - - 0 1", -100, 100, PV, 0, Bound::Exact},
      // Inside the window the win only raises alpha: the search finds no more.
      {"8/8/8/3k4/8/8/1Q6/K7 w - - 0 1", -INF_SCORE, INF_SCORE, PV, TB_WIN_SCORE - 1, Bound::Exact},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen + std::string(" window ") + std::to_string(c.alpha));
    TestSearch test;
    Searcher& searcher = *test.searcher;
    test.shared.probe_pieces = tablebase_pieces();
    for (int i = 0; i <= MAX_PLY; ++i) searcher.stack[i].ply = i;
    set_fen(searcher.board, c.fen);
    searcher.board.root_st = searcher.board.st;
    Move pv[MAX_PLY + 1] = {};
    EXPECT_EQ(search(searcher, c.alpha, c.beta, 3, c.type, &searcher.stack[1], pv), c.score);
    const std::optional<TTEntry> entry = test.table.probe(tt_key(searcher.board));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->bound(), c.stored);
    EXPECT_EQ(score_from_tt(entry->score, 1), c.score);
    if (c.type != PV) {
      EXPECT_TRUE(can_return_tt(false, *entry, MAX_PLY, c.beta, 1));
    }
    EXPECT_GT(searcher.tb_hits, 0u);
  }
}

// The engine against itself from hard starting squares: mate comes before the
// fifty-move rule or a repetition could draw.
TEST_F(TablebaseSearch, WinsBasicEndingsAgainstItselfWithinTheFiftyMoveRule) {
  for (const char* fen : {"8/8/8/3k4/8/8/8/Q6K w - - 0 1", "8/8/8/3k4/8/8/8/R6K w - - 0 1",
                          "8/8/8/3k4/8/8/8/KNB5 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    set_position(fen);
    std::vector<std::string> played;
    std::map<uint64_t, int> seen;
    bool mated = false;
    while (!mated && board.st->rule50 < 100 && ++seen[board.st->key] < 3) {
      const SearchResult result = search_to(8);
      ASSERT_NE(result.best, 0);
      played.push_back(move_to_text(board, result.best));
      set_position(fen, played);
      Move list[MAX_MOVES];
      mated = gen_moves(board, list) == list && board.st->checkers;
    }
    EXPECT_TRUE(mated) << get_fen(board);
    EXPECT_EQ(board.turn, BLACK);
  }
}

}  // namespace
