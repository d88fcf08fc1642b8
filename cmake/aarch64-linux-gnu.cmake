# Cross-builds the engine for 64-bit ARM Linux (arm64) on Debian with its
# cross compiler (g++-aarch64-linux-gnu). The programs built here, the tests
# among them, run under qemu's user-mode emulator, which finds the target's C
# and C++ libraries in the cross compiler's folder: tools/arm64.sh drives both.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(KELVARIN_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${KELVARIN_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${KELVARIN_CROSS_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${KELVARIN_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(KELVARIN_QEMU NAMES qemu-aarch64-static qemu-aarch64)
if(KELVARIN_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVARIN_QEMU} -L /usr/${KELVARIN_CROSS_PREFIX})
endif()
