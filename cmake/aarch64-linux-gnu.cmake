# Cross-builds the engine for 64-bit ARM Linux (arm64) on Debian with its
# cross compiler (g++-aarch64-linux-gnu). The programs built here, the tests
# among them, run under qemu's user-mode emulator with the target's C and C++
# libraries, as below: tools/arm64.sh drives both.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(KELVARIN_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${KELVARIN_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${KELVARIN_CROSS_PREFIX}-g++)

# The cross compiler's own folder, and the root for Debian's arm64 packages
# installed beside the machine's own (multiarch: libfathom-dev:arm64 puts its
# library in /usr/lib/aarch64-linux-gnu, which no amd64 package uses).
set(CMAKE_FIND_ROOT_PATH /usr/${KELVARIN_CROSS_PREFIX} /)
set(CMAKE_LIBRARY_ARCHITECTURE ${KELVARIN_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Where Debian's arm64 C library is installed (libc6:arm64, which
# libfathom-dev:arm64 brings) qemu runs the programs with it and its loader,
# as an arm64 machine would; else with the cross compiler's copy. The two
# must not be mixed: the cross copy's loader hangs on the other's library.
find_program(KELVARIN_QEMU NAMES qemu-aarch64-static qemu-aarch64)
if(KELVARIN_QEMU AND EXISTS /lib/ld-linux-aarch64.so.1)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVARIN_QEMU})
elseif(KELVARIN_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVARIN_QEMU} -L /usr/${KELVARIN_CROSS_PREFIX})
endif()
