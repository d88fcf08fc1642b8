// Node pruning, and the extension, pruning and reduction of single moves.
#include "search/selectivity.h"

#include <gtest/gtest.h>

#include <memory>

#include "board/board_checks.h"
#include "search/movesort.h"
#include "search/test_search.h"

namespace {

class SelectivityTest : public testing::Test {
 protected:
  std::unique_ptr<TestSearch> search = std::make_unique<TestSearch>();
  Searcher& searcher = *search->searcher;
  Board* b = &searcher.board;
  History& history = searcher.history;
  SearchStack stack[MAX_PLY + 1] = {};
  Move child_pv[MAX_PLY] = {};
  Node node{};

  void SetUp() override {
    for (int i = 0; i <= MAX_PLY; ++i) stack[i].ply = i;
  }

  // A quiet non-PV node at ply 2 with window (alpha, alpha + 1).
  void setup(const char* fen, int depth, NodeType type = Cut, int alpha = 0) {
    set_fen(*b, fen);
    b->root_st = b->st;
    node = Node{};
    node.alpha = alpha;
    node.beta = alpha + 1;
    node.depth = depth;
    node.type = node.running = type;
    node.in_check = b->st->checkers != 0;
    node.ss = &stack[2];
    node.child_pv = child_pv;
    node.move_count_limit = depth * (2 * depth - 1) / 2 + 2;
  }

  Move move(const char* text) { return board_checks::legal_move(*b, text); }

  MoveRule rule(const char* text, bool first = false) {
    const Move m = move(text);
    ExchangeValue exchange{*b, m, SEE_UNKNOWN};
    return move_rule(*b, history, node, m, gives_check(*b, m), exchange, first);
  }
};

TEST_F(SelectivityTest, GoodQuietMoveIsNeitherReducedNorCounted) {
  setup("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5);
  const MoveRule r = rule("a1a4");
  EXPECT_EQ(r.new_depth, 4);
  EXPECT_FALSE(r.pruned);
  EXPECT_EQ(r.reduction, 0);
  EXPECT_EQ(node.quiet_count, 0);
}

TEST_F(SelectivityTest, BadQuietMovesAreReducedMoreOnceCounted) {
  // At depth 5 the second ply of reduction comes at the fourth bad quiet move,
  // at the third when the node was called as Cut.
  for (NodeType type : {All, Cut}) {
    setup("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, type);
    history.scores[WHITE][ROOK][A4] = -10;
    const int threshold = type == Cut ? 3 : 4;
    for (int i = 1; i <= 5; ++i) {
      const MoveRule r = rule("a1a4");
      EXPECT_EQ(node.quiet_count, i);
      EXPECT_EQ(r.reduction, i >= threshold ? 2 : 1) << type << " " << i;
    }
    // The first move of a node is never reduced.
    EXPECT_EQ(rule("a1a4", true).reduction, 0);
  }
}

TEST_F(SelectivityTest, BadCaptureIsReducedByOne) {
  setup("4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", 4);
  const MoveRule r = rule("d1d5");
  EXPECT_EQ(r.reduction, 1);
  EXPECT_FALSE(r.pruned);
}

TEST_F(SelectivityTest, LosingDirectCheckIsNotExtendedButNeverPrunedOrReduced) {
  // Rd8+ can be taken by the king; Ra8+ cannot.
  setup("4k3/8/8/8/8/8/8/R2RK3 w - - 0 1", 1);
  history.scores[WHITE][ROOK][D8] = -10;
  MoveRule r = rule("d1d8");
  EXPECT_EQ(r.new_depth, 0);
  EXPECT_FALSE(r.pruned);
  EXPECT_EQ(r.reduction, 0);
  setup("4k3/8/8/8/8/8/8/R2RK3 w - - 0 1", 3);
  history.scores[WHITE][ROOK][D8] = -10;
  r = rule("d1d8");
  EXPECT_EQ(r.new_depth, 2);
  EXPECT_EQ(r.reduction, 0);
  EXPECT_EQ(node.quiet_count, 0);
  // A safe check keeps the depth.
  EXPECT_EQ(rule("a1a8").new_depth, 3);
}

TEST_F(SelectivityTest, SingleReplyKeepsTheDepth) {
  setup("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 3);
  node.single_reply = true;
  EXPECT_EQ(rule("a1a4").new_depth, 3);
}

TEST_F(SelectivityTest, ExchangePruningAtTheHorizon) {
  // A rook stepping next to a pawn loses it: pruned at depth 1 and 2, not at 3.
  for (int depth : {1, 2, 3}) {
    setup("4k3/8/8/2p5/8/8/8/1R2K3 w - - 0 1", depth);
    const MoveRule r = rule("b1b4");
    EXPECT_EQ(r.pruned, depth <= 2) << depth;
  }
  // A bad quiet move that loses nothing is searched at depth 1, unreduced.
  setup("4k3/8/8/2p5/8/8/8/1R2K3 w - - 0 1", 1);
  history.scores[WHITE][ROOK][B2] = -10;
  const MoveRule r = rule("b1b2");
  EXPECT_FALSE(r.pruned);
  EXPECT_EQ(r.reduction, 0);
  EXPECT_EQ(node.quiet_count, 1);
}

TEST_F(SelectivityTest, MoveCountPruningSparesMovesThatParryTheThreat) {
  // Passing would let Bxa1 happen.
  setup("4k3/1R6/8/8/8/2b5/8/R4K1R w - - 0 1", 2);
  node.quiet_count = node.move_count_limit + 1;
  node.threat = make_move(C3, A1);
  EXPECT_FALSE(rule("a1a3").pruned);  // the threatened rook steps away
  EXPECT_TRUE(rule("h1h4").pruned);
  EXPECT_TRUE(rule("b7b2").pruned);  // blocks, but loses the rook
  // Nothing is pruned at the root.
  node.root = true;
  EXPECT_FALSE(rule("h1h4").pruned);
}

TEST_F(SelectivityTest, PassedPawnPush) {
  setup("4k3/8/8/8/1P6/8/P7/4K3 w - - 0 1", 3);
  EXPECT_TRUE(is_passed_push(*b, move("b4b5")));
  EXPECT_FALSE(is_passed_push(*b, move("a2a3")));  // still in its own half
  setup("4k3/p7/8/8/1P6/8/8/4K3 w - - 0 1", 3);
  EXPECT_FALSE(is_passed_push(*b, move("b4b5")));  // the a-pawn guards b6
  setup("4k3/1p6/8/8/1P6/8/8/4K3 w - - 0 1", 3);
  EXPECT_FALSE(is_passed_push(*b, move("b4b5")));  // blocked on its file
}

TEST_F(SelectivityTest, RefutesThreat) {
  // Rxd1 would win the queen.
  setup("4k3/8/8/8/3r4/8/8/1N1QK3 w - - 0 1", 3);
  const Move threat = make_move(D4, D1);
  EXPECT_FALSE(refutes_threat(*b, move("d1d2"), 0));
  EXPECT_TRUE(refutes_threat(*b, move("d1d2"), threat));  // the queen steps away
  EXPECT_TRUE(refutes_threat(*b, move("b1d2"), threat));  // the knight blocks the file
  // Guarding d1 does not help when the rook would take the queen anyway.
  EXPECT_FALSE(refutes_threat(*b, move("e1e2"), threat));
  EXPECT_FALSE(refutes_threat(*b, move("b1c3"), threat));

  // Qxd1 would take a rook: a guard of d1 now parries it.
  setup("4k3/8/8/8/3q4/8/8/1N1RK3 w - - 0 1", 3);
  EXPECT_TRUE(refutes_threat(*b, move("b1c3"), threat));
  EXPECT_TRUE(refutes_threat(*b, move("e1e2"), threat));
  EXPECT_FALSE(refutes_threat(*b, move("e1f1"), threat));
  EXPECT_FALSE(refutes_threat(*b, move("b1a3"), threat));
}

TEST_F(SelectivityTest, EvalPruningNeedsPiecesRazoringDoesNot) {
  // Far above beta with a knight: the node is cut at once.
  setup("4k3/8/8/8/8/8/4P3/1N2K3 w - - 0 1", 1, All, -2000);
  stack[2].eval = node.adjusted = 500;
  stack[2].skip_null = true;
  int score = 0;
  EXPECT_TRUE(prune_node(searcher, node, score));
  EXPECT_EQ(score, 500);
  // With pawns alone, eval pruning and the null move stay off.
  setup("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 1, All, -2000);
  stack[2].eval = node.adjusted = 500;
  stack[2].skip_null = false;
  EXPECT_FALSE(prune_node(searcher, node, score));
  // Far below it, razoring asks the quiescence search and trusts a low answer.
  setup("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 1, All, 2000);
  stack[2].eval = node.adjusted = 100;
  EXPECT_TRUE(prune_node(searcher, node, score));
  EXPECT_LT(score, 2000 - 200);
}

}  // namespace
