// Test entry: the engine's tables are built once, as the program does at start-up.
#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "front/start_up.h"

int main(int argc, char** argv) {
  // The searches run here see standard input as a GUI that is still
  // connected and silent: a pipe whose writing end stays open.
  int gui[2];
#ifdef _WIN32
  const int made = _pipe(gui, 4096, _O_BINARY);
#else
  const int made = pipe(gui);
#endif
  if (made == 0) dup2(gui[0], 0);
  build_tables();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
