// Exchange evaluation, the ordering memories and the order of the move sorter.
#include "search/movesort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "board/board_checks.h"
#include "movegen/movegen.h"

namespace {

using board_checks::board_from;
using board_checks::legal_move;


struct SeeCase {
  const char* fen;
  const char* move;
  int value;
};

TEST(See, ValuesOfExchanges) {
  const SeeCase cases[] = {
      {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 1000},      // pawn takes an undefended queen
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 80 - 1000},  // queen takes a defended pawn
      {"4k3/8/2p5/8/8/2N5/8/4K3 w - - 0 1", "c3d5", -330},       // knight steps next to a pawn
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2", 0},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 920},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 250},
      // The king may not take back while our bishop still watches the square.
      {"4k3/3r4/1N6/8/B7/8/8/4K3 w - - 0 1", "b6d7", 545},
      // Without the bishop the king takes back the knight.
      {"4k3/3r4/1N6/8/8/8/8/4K3 w - - 0 1", "b6d7", 545 - 330},
      // A pawn that takes back on its last rank becomes a queen.
      {"4k3/8/8/8/8/8/3p4/R1n4K w - - 0 1", "a1c1", 330 - 545 - 920},
      // A rook behind the queen joins the exchange.
      {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 80 - 545 + 545},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 80},
  };
  for (const SeeCase& c : cases) {
    const auto b = board_from(c.fen);
    EXPECT_EQ(see(*b, legal_move(*b, c.move)), c.value) << c.fen << " " << c.move;
  }
}

// The quick sign test must agree with the full exchange evaluation, in every
// position of a two-ply tree below positions full of captures and promotions.
void expect_sign_agrees(Board& b, int plies) {
  Move list[MAX_MOVES];
  Move* const end = gen_moves(b, list);
  for (Move* m = list; m < end; ++m) {
    ExchangeValue exchange{b, *m, SEE_UNKNOWN};
    ASSERT_EQ(exchange.at_least_zero(), see(b, *m) >= 0) << get_fen(b) << " " << move_to_text(b, *m);
    if (plies > 1) {
      play(b, *m);
      expect_sign_agrees(b, plies - 1);
      undo(b);
    }
  }
}

TEST(See, QuickSignAgreesWithTheExchange) {
  for (const char* fen : board_checks::WELL_KNOWN_FENS) {
    const auto b = board_from(fen);
    expect_sign_agrees(*b, 2);
  }
}

TEST(History, UpdateHalvesTheWholeTableAtTheLimit) {
  History history;
  const auto b = board_from(START_FEN);
  const Move g1f3 = legal_move(*b, "g1f3");
  history.scores[WHITE][KNIGHT][F3] = 1990;
  history.scores[BLACK][PAWN][E5] = -3;
  history.scores[WHITE][QUEEN][D4] = 1991;
  history.update(*b, g1f3, 10);
  EXPECT_EQ(history.scores[WHITE][KNIGHT][F3], 1000);
  EXPECT_EQ(history.scores[BLACK][PAWN][E5], -1);
  EXPECT_EQ(history.scores[WHITE][QUEEN][D4], 995);
  history.update(*b, g1f3, -2999);
  EXPECT_EQ(history.scores[WHITE][KNIGHT][F3], -1999);
  history.update(*b, g1f3, -1);
  EXPECT_EQ(history.scores[WHITE][KNIGHT][F3], -1000);
}

TEST(Refutations, KeyProbeAndStore) {
  const auto refutations = std::make_unique<RefutationTable>();
  const auto b = board_from(START_FEN);
  EXPECT_EQ(refutation_key(*b), 0u);  // at the root nothing has been played
  play(*b, legal_move(*b, "e2e4"));
  const uint64_t one_ply = refutation_key(*b);
  EXPECT_EQ(one_ply, b->st->key ^ b->states[0].key);
  play(*b, legal_move(*b, "e7e5"));
  play(*b, legal_move(*b, "g1f3"));
  EXPECT_EQ(refutation_key(*b), b->st->key ^ b->st[-2].key);

  const Move m = legal_move(*b, "b8c6");
  const uint64_t key = refutation_key(*b);
  EXPECT_EQ(probe_refutation(*refutations, key), 0);
  store_refutation(*refutations, key, m);
  EXPECT_EQ(probe_refutation(*refutations, key), m);
  // Another key on the same slot finds nothing, and overwrites it when stored.
  const uint64_t other = key ^ (uint64_t(1) << 20);
  EXPECT_EQ(probe_refutation(*refutations, other), 0);
  store_refutation(*refutations, other, 0x0FFF);
  EXPECT_EQ(probe_refutation(*refutations, key), 0);
}

std::vector<Move> drain(MoveSorter& sorter) {
  std::vector<Move> order;
  while (const Move m = sorter.next()) order.push_back(m);
  return order;
}

TEST(MoveSorter, MainSearchOrder) {
  History history;
  const auto refutations = std::make_unique<RefutationTable>();
  // Qxb4 wins a knight, Qxd5 loses the queen for a pawn.
  const auto b = board_from("4k3/8/2p5/3p4/1n6/8/3Q4/4K2R w K - 0 1");
  SearchStack ss{};
  ss.best_move = legal_move(*b, "h1h7");
  ss.killer[0] = legal_move(*b, "e1f1");
  ss.killer[1] = legal_move(*b, "d2d3");
  const Move refutation = legal_move(*b, "h1h3");
  store_refutation(*refutations, refutation_key(*b), refutation);
  const Move liked = legal_move(*b, "d2e3"), disliked = legal_move(*b, "d2c3");
  history.scores[WHITE][QUEEN][E3] = 50;
  history.scores[WHITE][QUEEN][C3] = -50;

  MoveSorter sorter;
  sorter.init(*b, 3, &ss, history, refutations.get());
  EXPECT_EQ(sorter.mode, AllMoves);
  EXPECT_EQ(sorter.refutation_move, refutation);
  const std::vector<Move> order = drain(sorter);

  Move all[MAX_MOVES];
  ASSERT_EQ(order.size(), size_t(gen_moves(*b, all) - all));
  const Move expected_front[] = {ss.best_move,  legal_move(*b, "d2b4"), ss.killer[0], ss.killer[1], refutation,
                                 liked};
  for (size_t i = 0; i < std::size(expected_front); ++i) EXPECT_EQ(order[i], expected_front[i]) << i;
  EXPECT_EQ(order[order.size() - 2], disliked);
  EXPECT_EQ(order.back(), legal_move(*b, "d2d5"));

  // Every generated move comes out once.
  for (Move* m = all; m != all + order.size(); ++m)
    EXPECT_EQ(std::count(order.begin(), order.end(), *m), 1) << move_to_text(*b, *m);

  // Walking back returns the same moves, the last first.
  std::vector<Move> back;
  while (const Move m = sorter.previous()) back.push_back(m);
  EXPECT_EQ(back, std::vector<Move>(order.rbegin(), order.rend()));
}

TEST(MoveSorter, HandsOutExchangeValues) {
  const History history;
  const auto b = board_from("4k3/8/2p5/3p4/1n6/8/3Q4/4K2R w K - 0 1");
  SearchStack ss{};
  MoveSorter sorter;
  sorter.init(*b, 2, &ss, history, nullptr);
  for (Move m; (m = sorter.next());) EXPECT_EQ(sorter.exchange()(), see(*b, m)) << move_to_text(*b, m);
}

TEST(MoveSorter, QuiescenceModes) {
  const History history;
  // Captures of a queen and a rook, a promotion, and a quiet check.
  const auto b = board_from("r3k3/1P6/8/3q4/2P1P3/8/8/3RK2R w - - 0 1");
  SearchStack ss{};
  ss.killer[0] = legal_move(*b, "d1d2");

  MoveSorter captures;
  captures.init(*b, -1, &ss, history, nullptr);
  EXPECT_EQ(captures.mode, CapturesOnly);
  const std::vector<Move> order = drain(captures);
  std::vector<std::string> texts;
  for (Move m : order) texts.push_back(move_to_text(*b, m));
  // Victim first, then the cheaper attacker, ties in generation order;
  // promotions to a queen only.
  const std::vector<std::string> expected = {"b7a8q", "e4d5", "c4d5", "d1d5", "b7b8q"};
  EXPECT_EQ(texts, expected);

  MoveSorter checks;
  checks.init(*b, 0, &ss, history, nullptr);
  EXPECT_EQ(checks.mode, CapturesAndChecks);
  const std::vector<Move> with_checks = drain(checks);
  EXPECT_NE(std::find(with_checks.begin(), with_checks.end(), legal_move(*b, "h1h8")), with_checks.end());
  EXPECT_EQ(std::find(with_checks.begin(), with_checks.end(), ss.killer[0]), with_checks.end());
}

TEST(MoveSorter, InCheckAtTheHorizonKillersAreOrdinaryQuietMoves) {
  const History history;
  const auto b = board_from("4k3/8/8/8/8/8/3q4/R3K3 w - - 0 1");
  ASSERT_NE(b->st->checkers, 0u);
  SearchStack ss{};
  ss.killer[0] = legal_move(*b, "e1f1");
  MoveSorter sorter;
  sorter.init(*b, 0, &ss, history, nullptr);
  EXPECT_EQ(sorter.mode, AllMoves);
  EXPECT_EQ(sorter.refutation_move, 0);
  // Kxd2 is a capture and wins the queen: first in spite of the killer.
  EXPECT_EQ(sorter.next(), legal_move(*b, "e1d2"));
  EXPECT_EQ(sorter.exchange()(), 1000);
  const std::vector<Move> rest = drain(sorter);
  for (Move m : rest) EXPECT_FALSE(is_tactical(*b, m));
}

}  // namespace
