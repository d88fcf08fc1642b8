#!/usr/bin/env bash
# Prints the path of the C++ compiler that tools/build.sh (and so
# tools/package.sh) and the Makefile build with, so that one place decides:
# $CXX when set; else the newest clang installed with its llvm-profdata, which
# builds the faster engine (README.md) and can use profiles; else g++, else
# c++; else a clang without llvm-profdata. Debian installs a later clang as
# clang++-N beside the default clang++, and CMake looks for neither: after the
# set-up command (clang-19 and llvm-19 alone) it would find no compiler.
# Exits 1, saying so, where there is none.
# Usage: tools/compiler.sh
set -euo pipefail

if [ -n "${CXX:-}" ]; then
  command -v "$CXX" || { echo "compiler.sh: no compiler $CXX" >&2; exit 1; }
  exit 0
fi

# clang++-N newest first, then the default clang++.
clangs=$(compgen -c clang++- | grep -E '^clang\+\+-[0-9]+$' | sort -u | sort -t- -k2 -nr || true)
for candidate in $clangs clang++; do
  command -v "$candidate" >/dev/null || continue
  major=$("$candidate" -dumpversion | cut -d. -f1)
  if command -v "llvm-profdata-$major" >/dev/null ||
    { [ "$candidate" = clang++ ] && command -v llvm-profdata >/dev/null; }; then
    command -v "$candidate"
    exit 0
  fi
done
for candidate in g++ c++ $clangs clang++; do
  command -v "$candidate" && exit 0
done
echo "compiler.sh: no C++ compiler (tools/install-deps.sh clang-19 llvm-19 installs one)" >&2
exit 1
