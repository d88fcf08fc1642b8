// Program entry: build the tables, then run a batch mode or the command loop.
#include <string>

#include "bitboard/bitboard.h"
#include "board/psq.h"
#include "eval/eval.h"
#include "front/bench.h"
#include "front/uci.h"
#include "movegen/movegen.h"

int main(int argc, char* argv[]) {
  if (!tables_ready) init_tables();
  init_psq();
  init_eval_tables();

  if (argc == 2) {
    const std::string mode = argv[1];
    if (mode == "bench")
      run_bench();
    else if (mode == "perft")
      perft_self_test();
    return 0;
  }
  uci_loop();
  return 0;
}
