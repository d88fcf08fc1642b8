#!/usr/bin/env bash
# Prints the KELVARIN_ARCH level that runs on every processor of the
# compiler's target, the one CMakeLists.txt defaults to: x86-64-v2 on
# x86-64, armv8-a on arm64. For builds that go to other machines.
# Usage: tools/portable_arch.sh [C++ compiler, default g++]
set -euo pipefail

target=$("${1:-g++}" -dumpmachine)
case $target in
  aarch64-* | arm64-*) echo armv8-a ;;
  x86_64-*) echo x86-64-v2 ;;
  *) echo "portable_arch.sh: no portable level known for $target" >&2; exit 1 ;;
esac
