// Searches 20 fixed positions to depth 12 and prints the node total as the
// signature of the search, the time taken and the speed.
#include "front/bench.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>

#include "board/board.h"
#include "engine/engine.h"
#include "front/info_lines.h"
#include "front/output.h"

namespace {

// Runs one engine through a fixed list of positions, each to the same depth, and adds up the nodes
// searched. For each position it prints the FEN, lets the search report through InfoLines, and
// waits for it to end before reading the count. The sum identifies the search's behaviour, so a
// changed sum points to a changed search, while time and speed vary from run to run.
constexpr int BENCH_DEPTH = 12;
// Part of what fixes the signature: a different table size can change which results are found
// again, and with them the node count.
constexpr int32_t BENCH_TABLE_MB = 32;

// Editing or reordering the list makes new signatures incomparable with old ones. The loop does
// not reset the engine between entries, so order may matter too. Some entries leave out the move
// counters, which set_position has to accept.
constexpr const char* BENCH_POSITIONS[] = {
    "r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "rq3rk1/ppp2ppp/1bnpb3/3N2B1/3NP3/7P/PPPQ1PP1/2KR3R w - - 7 14",
    "r1bq1r1k/1pp1n1pp/1p1p4/4p2Q/4Pp2/1BNP4/PPP2PPP/3R1RK1 w - - 2 14",
    "1rbqk1nr/p3ppbp/2np2p1/2p5/1p2PP2/3PB1P1/PPPQ2BP/R2NK1NR b KQk -",
    "r1bqk2r/pp1p1ppp/2n1pn2/2p5/1bPP4/2NBP3/PP2NPPP/R1BQK2R b KQkq -",
    "rnb1kb1r/ppp2ppp/1q2p3/4P3/2P1Q3/5N2/PP1P1PPP/R1B1KB1R b KQkq -",
    "r1b2rk1/pp2nppp/1b2p3/3p4/3N1P2/2P2NP1/PP3PBP/R3R1K1 b - -",
    "n1q1r1k1/3b3n/p2p1bp1/P1pPp2p/2P1P3/2NBB2P/3Q1PK1/1R4N1 b - -",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w - - 1 16",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22",
    "r1q2rk1/2p1bppp/2Pp4/p6b/Q1PNp3/4B3/PP1R1PPP/2K4R w - - 2 18",
    "4k2r/1pb2ppp/1p2p3/1R1p4/3P4/2r1PN2/P4PPP/1R4K1 b - - 3 22",
    "3q2k1/pb3p1p/4pbp1/2r5/PpN2N2/1P2P2P/5PP1/Q2R2K1 b - - 4 26",
    "2r5/8/1n6/1P1p1pkp/p2P4/R1P1PKP1/8/1R6 w - - 0 1",
    "r2q1rk1/1b1nbppp/4p3/3pP3/p1pP4/PpP2N1P/1P3PP1/R1BQRNK1 b - - 0 1",
    "6k1/5pp1/7p/p1p2n1P/P4N2/6P1/1P3P1K/8 w - - 0 35",
    "r4rk1/1pp1q1pp/p2p4/3Pn3/1PP1Pp2/P7/3QB1PP/2R2RK1 b - - 0 1",
};

}  // namespace

void run_bench() {
  // One thread and the default configuration: the signature must not depend on timing or options.
  const auto engine = std::make_unique<Engine>();
  engine->resize({.hash_mb = BENCH_TABLE_MB, .threads = 1});
  SearchLimits limits;
  limits.depth = BENCH_DEPTH;
  UciOutput out(std::cout);
  InfoLines info(out, engine->position());

  const auto start = std::chrono::steady_clock::now();
  uint64_t signature = 0;
  for (const char* fen : BENCH_POSITIONS) {
    // The assert disappears when NDEBUG is defined, and the attribute then stops a warning about
    // an unused variable.
    [[maybe_unused]] const std::optional<PositionError> refused = engine->set_position(fen);
    assert(!refused);
    out.line(get_fen(engine->position()));
    engine->start_search(limits, info);
    // The node count is read, and the next position set, only once this search has ended.
    engine->wait();
    out.line("");
    signature += engine->nodes();
  }
  // Covers the whole loop, printing included. The speed below is nodes times 1e6 over this:
  // 5,000,000 nodes in 2,500,000 microseconds give 2,000,000 nps. A time of 0 is raised to 1 there
  // to avoid dividing by zero.
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();

  std::cout << "signature = " << signature << std::endl;
  std::cout << "time = " << double(micros) / 1e6 << std::endl;
  // The last line in the form match managers such as OpenBench read.
  std::cout << signature << " nodes " << uint64_t(double(signature) * 1e6 / double(std::max<int64_t>(micros, 1)))
            << " nps" << std::endl;
}
