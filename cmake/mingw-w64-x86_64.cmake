# Cross-builds the engine for 64-bit Windows on Debian with mingw-w64's GCC, in
# its posix flavour (g++-mingw-w64-x86-64-posix), whose C++ library has
# std::thread. One static kelvarin.exe needs no DLL beyond the system's own.
# The tests run under wine: the tools/windows.sh script drives both.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELVARIN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVARIN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVARIN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVARIN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KELVARIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ libraries and winpthreads linked in: the program runs on any
# Windows without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# What runs the programs built here, for the tests and their discovery.
find_program(KELVARIN_WINE NAMES wine64 wine)
if(KELVARIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVARIN_WINE})
endif()
