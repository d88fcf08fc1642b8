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
# With -b BUILD_DIR it packages that configured and built folder as it is
# instead, as the test suite does with its own build.
# Needs cmake's cpack, dpkg-deb, Debian's dpkg-dev for dpkg-shlibdeps, which
# finds the packages of the libraries the engine links for Depends, and file,
# by which CPack tells the programs that dpkg-shlibdeps reads.
# Usage: tools/package.sh [-b BUILD_DIR] [-o OUTPUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build=
output=$root/build-deb
while getopts b:o: flag; do
  case $flag in
    b) build=$(realpath "$OPTARG") ;;
    o) output=$(realpath -m "$OPTARG") ;;
    *) echo "usage: tools/package.sh [-b BUILD_DIR] [-o OUTPUT_DIR]" >&2; exit 2 ;;
  esac
done

# Without dpkg-shlibdeps CPack would make a package that declares no Depends,
# and without file it stops ("CPackDeb: file utility is not available").
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null ||
    { echo "package.sh: no $tool (tools/install-deps.sh cmake dpkg-dev file installs it)" >&2; exit 1; }
done

portable=$("$root/tools/portable_arch.sh" "$("$root/tools/compiler.sh")")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ -z "$build" ]; then
  git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "package.sh: $root is no git checkout: give a build folder with -b" >&2; exit 1; }
  # Files deleted in the work tree but not yet in git are left out.
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | (mkdir "$scratch/source" && tar -xf - -C "$scratch/source")
  "$scratch/source/tools/build.sh" -DKELVARIN_ARCH="$portable" -DKELVARIN_TESTS=OFF
  build=$scratch/source/build
fi

[ -f "$build/CPackConfig.cmake" ] ||
  { echo "package.sh: $build is no build folder configured by this project's CMake" >&2; exit 1; }
arch=$(sed -n 's/^KELVARIN_ARCH:STRING=//p' "$build/CMakeCache.txt")
[ "$arch" = "$portable" ] ||
  echo "package.sh: $build is built with KELVARIN_ARCH=$arch: its package is for processors like this machine's"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; echo "package.sh: cpack failed" >&2; exit 1; }
packages=("$scratch"/cpack/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] ||
  { cat "$scratch/cpack.log" >&2; echo "package.sh: cpack made no single package" >&2; exit 1; }
mkdir -p "$output"
mv "${packages[0]}" "$output/"
echo "$output/$(basename "${packages[0]}")"
