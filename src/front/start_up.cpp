// The tables built at start-up; the others are constants. The sliding attacks
// are large and laid out for the processor's lookup, and the bitbase's
// retrograde analysis is far too long a computation for the compiler.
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
