// The start-up tables, in the order they depend on each other.
#include "front/start_up.h"

#include <mutex>

#include "bitboard/bitboard.h"
#include "eval/eval.h"

void build_tables() {
  static std::once_flag built;
  std::call_once(built, [] {
    init_magics();
    init_eval_tables();
  });
}
