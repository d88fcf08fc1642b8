#!/usr/bin/env bash
# Builds the Debian package of the engine, kelvarin_VERSION_ARCH.deb, in the
# output folder (build-deb/ by default) and prints its path; install it with
# `apt-get install ./build-deb/kelvarin_VERSION_ARCH.deb`.
# The engine is built first as tools/build.sh builds it for speed (by the
# compiler that script picks, profile-guided where it can be) but for every
# processor of its target (x86-64-v2, armv8-a: tools/portable_arch.sh), since
# a package goes to other machines, and without the tests. That build runs in
# a scratch copy of the checkout's files (those git tracks or would track, as
# they are in the work tree), so that the checkout's own build/ and
# build-pgo/ stay as they are.
# With -a arm64 on an amd64 machine it makes the arm64 package instead,
# cross-built (plain Release, armv8-a, Fathom from Debian's
# libfathom-dev:arm64) with what tools/cross_common.sh installs; its
# Depends come from Debian's arm64 libraries installed beside this machine's.
# With -b BUILD_DIR it packages that configured and built folder as it is
# instead, as the test suite does with its own build.
# Needs cmake's cpack, dpkg-deb, Debian's dpkg-dev for dpkg-shlibdeps, which
# finds the packages of the libraries the engine links for Depends, and file,
# by which CPack tells the programs that dpkg-shlibdeps reads.
# Usage: tools/package.sh [-a ARCH] [-b BUILD_DIR] [-o OUTPUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build=
output=$root/build-deb
native=$(dpkg --print-architecture)
arch=$native
while getopts a:b:o: flag; do
  case $flag in
    a) arch=$OPTARG ;;
    b) build=$(realpath "$OPTARG") ;;
    o) output=$(realpath -m "$OPTARG") ;;
    *) echo "usage: tools/package.sh [-a ARCH] [-b BUILD_DIR] [-o OUTPUT_DIR]" >&2; exit 2 ;;
  esac
done
case $arch in
  "$native") ;;
  arm64) [ "$native" = amd64 ] || { echo "package.sh: arm64 is cross-built on amd64 only" >&2; exit 2; } ;;
  *) echo "package.sh: no package for $arch on $native (amd64 or arm64 on amd64)" >&2; exit 2 ;;
esac

# Without dpkg-shlibdeps CPack would make a package that declares no Depends,
# and without file it stops ("CPackDeb: file utility is not available").
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null ||
    { echo "package.sh: no $tool (tools/install-deps.sh cmake dpkg-dev file installs it)" >&2; exit 1; }
done

if [ "$arch" = arm64 ] && [ "$native" != arm64 ]; then
  (cd "$root" && . tools/cross_common.sh && cross_arm64_setup)
  portable=$("$root/tools/portable_arch.sh" aarch64-linux-gnu-g++)
  # dpkg-shlibdeps reads the arm64 libraries' packages, not this machine's.
  export DEB_HOST_ARCH=arm64
else
  portable=$("$root/tools/portable_arch.sh" "$("$root/tools/compiler.sh")")
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ -z "$build" ]; then
  git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "package.sh: $root is no git checkout: give a build folder with -b" >&2; exit 1; }
  # Files deleted in the work tree but not yet in git are left out.
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | (mkdir "$scratch/source" && tar -xf - -C "$scratch/source")
  build=$scratch/source/build
  if [ -n "${DEB_HOST_ARCH:-}" ]; then
    (cd "$scratch/source" && . tools/cross_common.sh &&
      cross_build build cmake/aarch64-linux-gnu.cmake "$portable" -DKELVARIN_TESTS=OFF)
  else
    "$scratch/source/tools/build.sh" -DKELVARIN_ARCH="$portable" -DKELVARIN_TESTS=OFF
  fi
fi

[ -f "$build/CPackConfig.cmake" ] ||
  { echo "package.sh: $build is no build folder configured by this project's CMake" >&2; exit 1; }
level=$(sed -n 's/^KELVARIN_ARCH:STRING=//p' "$build/CMakeCache.txt")
[ "$level" = "$portable" ] ||
  echo "package.sh: $build is built with KELVARIN_ARCH=$level: its package is for processors like this machine's"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; echo "package.sh: cpack failed" >&2; exit 1; }
packages=("$scratch"/cpack/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] ||
  { cat "$scratch/cpack.log" >&2; echo "package.sh: cpack made no single package" >&2; exit 1; }
mkdir -p "$output"
mv "${packages[0]}" "$output/"
echo "$output/$(basename "${packages[0]}")"
