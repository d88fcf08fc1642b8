#!/usr/bin/env bash
# Fathom, the Syzygy tablebase probing library, as a static library for the
# mingw-w64 target, from Debian's source package: Debian builds no Windows
# one. Its one source file is compiled with Debian's own flags, and with
# src/platform/fathom_utf8_files.h before it, which has it open its tables by
# their UTF-8 names, as the GUI sends them, rather than in the system's code
# page. Where apt lists no source packages, Debian 12's main is added to its
# lists. The sources are fetched once; the library is made again when the
# header changes. tools/windows.sh runs it and hands CMake the result:
#   -DFATHOM_INCLUDE_DIR=DIR/src -DFATHOM_LIBRARY=DIR/libfathom.a
# Usage: tools/windows_fathom.sh DIR
set -euo pipefail
cd "$(dirname "$0")/.."

dir=$(realpath -m "$1")
shim=$PWD/src/platform/fathom_utf8_files.h
[ -f "$dir/libfathom.a" ] && [ "$dir/libfathom.a" -nt "$shim" ] && exit 0

if [ ! -f "$dir/src/tbprobe.c" ]; then
  if ! grep -rqs -e '^deb-src' -e '^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    # Signed by the key of Debian's own list: apt wants one key for one address.
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' 'Components: main' \
      'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
      "${as_root[@]}" tee /etc/apt/sources.list.d/kelvarin-deb-src.sources >/dev/null
    "${as_root[@]}" apt-get update -qq
  fi
  rm -rf "$dir" && mkdir -p "$dir/unpacked"
  (cd "$dir/unpacked" && apt-get source -qq fathom >/dev/null 2>&1) ||
    { echo "windows_fathom: apt-get source fathom failed" >&2; exit 1; }
  mv "$dir"/unpacked/fathom-*/src "$dir/src"
  rm -rf "$dir/unpacked"
fi
x86_64-w64-mingw32-gcc-posix -std=gnu99 -O2 -Wall -DTB_NO_THREADS -DTB_NO_HW_POP_COUNT -include "$shim" \
  -I"$dir/src" -c "$dir/src/tbprobe.c" -o "$dir/tbprobe.o"
rm -f "$dir/libfathom.a"
x86_64-w64-mingw32-ar rcs "$dir/libfathom.a" "$dir/tbprobe.o"
echo "windows_fathom: made $dir/libfathom.a"
