// Test entry: the engine's tables are built once, as the program does at start-up.
#include <gtest/gtest.h>

#include "bitboard/bitboard.h"
#include "eval/eval.h"
#include "eval/psq.h"

int main(int argc, char** argv) {
  init_tables();
  init_psq();
  init_eval_tables();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
