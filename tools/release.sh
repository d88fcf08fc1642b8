#!/usr/bin/env bash
# Makes a release of the committed sources (HEAD) in dist/ (or OUTPUT_DIR):
#   kelvarin-VERSION-windows-x86-64.zip  kelvarin-x86-64-v2.exe and
#                                        kelvarin-x86-64-v3.exe, README.md,
#                                        COPYING, CHANGELOG.md
#   kelvarin-VERSION-linux-x86-64.tar.gz the engine for any x86-64-v2
#   kelvarin-VERSION-linux-arm64.tar.gz  and any armv8-a processor, with
#                                        kelvarin.6, README.md, COPYING,
#                                        CHANGELOG.md and LIBRARIES, which
#                                        names the libraries it needs
#   kelvarin_VERSION_amd64.deb           the Debian packages of those
#   kelvarin_VERSION_arm64.deb           two engines
#   SHA256SUMS                           every file's checksum
# It refuses a work tree with changes git has not committed, and builds from
# `git archive HEAD` in a scratch folder, so that a release is what its commit
# holds. The Linux x86-64 engine is built as tools/package.sh builds it
# (profile-guided, x86-64-v2), the others by tools/windows.sh build and
# tools/arm64.sh build, which install the cross compilers, wine, qemu and
# Fathom's arm64 library; each binary packed must print the bench signature
# README.md gives (the foreign ones under wine and qemu).
# The number of build jobs is CMAKE_BUILD_PARALLEL_LEVEL, else 4.
# Usage: tools/release.sh [-o OUTPUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

output=$root/dist
while getopts o: flag; do
  case $flag in
    o) output=$(realpath -m "$OPTARG") ;;
    *) echo "usage: tools/release.sh [-o OUTPUT_DIR]" >&2; exit 2 ;;
  esac
done

cd "$root"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  { echo "release.sh: the work tree has changes not committed; commit or stash them first" >&2; exit 1; }
tools/install-deps.sh cmake make clang-19 llvm-19 libfathom-dev dpkg-dev file zip
version=$(sed -n 's/^project(kelvarin VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt's project()" >&2; exit 1; }
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source=$scratch/kelvarin-$version
mkdir "$source"
git archive HEAD | tar -xf - -C "$source"
cd "$source"
. tools/cross_common.sh
cross_windows_setup
trap 'cross_windows_stop; rm -rf "$scratch"' EXIT
cross_arm64_setup
staging=$scratch/dist
mkdir "$staging"

# Checks the bench signature of ENGINE (run by RUNNER) and copies it, stripped
# by STRIP, to DESTINATION.
# Usage: pack_engine STRIP DESTINATION RUNNER... ENGINE
pack_engine() {
  local strip=$1 destination=$2
  shift 2
  local engine=${*: -1}
  "$strip" -o "$destination" "$engine"
  cross_check_bench "${@:1:$#-1}" "$destination"
}

# The Linux tarball of the engine at ENGINE, for Debian's ARCH, beside the
# package made of BUILD_DIR.
# Usage: linux_release NAME ARCH BUILD_DIR STRIP RUNNER...
linux_release() {
  local name=$1 arch=$2 build=$3 strip=$4
  shift 4
  local folder=$scratch/kelvarin-$version-linux-$name
  mkdir "$folder"
  pack_engine "$strip" "$folder/kelvarin" "$@" "$build/kelvarin"
  cp "$build/kelvarin.6" README.md COPYING CHANGELOG.md "$folder/"
  local package
  package=$(tools/package.sh -a "$arch" -b "$build" -o "$staging" | tail -n 1)
  [ "$(dpkg-deb --field "$package" Architecture)" = "$arch" ] ||
    { echo "release.sh: $package is for $(dpkg-deb --field "$package" Architecture), not $arch" >&2; exit 1; }
  {
    echo "Kelvarin $version for Linux $name needs these shared libraries:"
    readelf -d "$folder/kelvarin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/  \1/p'
    echo "On Debian 12 (bookworm) and later they are those of the packages that"
    echo "$(basename "$package") depends on:"
    echo "  $(dpkg-deb --field "$package" Depends)"
    echo "of which a Debian system may lack only Fathom's, which probes the Syzygy"
    echo "tablebases: 'apt-get install libfathom1' adds it. Elsewhere install those"
    echo "libraries, at least at the versions that line gives."
  } >"$folder/LIBRARIES"
  tar --sort=name --owner=0 --group=0 -C "$scratch" -czf "$staging/$(basename "$folder").tar.gz" "$(basename "$folder")"
}

echo "== Linux x86-64"
tools/build.sh -DKELVARIN_ARCH="$(tools/portable_arch.sh "$(tools/compiler.sh)")" -DKELVARIN_TESTS=OFF >build.log 2>&1 ||
  { tail -n 40 build.log >&2; exit 1; }
linux_release x86-64 amd64 build strip env

echo "== Linux arm64"
tools/arm64.sh build
linux_release arm64 arm64 build-arm64 aarch64-linux-gnu-strip "${cross_qemu[@]}"

echo "== Windows x86-64"
tools/windows.sh build
windows=$scratch/kelvarin-$version-windows-x86-64
mkdir "$windows"
for level in x86-64-v2 x86-64-v3; do
  dir=build-win$([ $level = x86-64-v2 ] || echo -v3)
  pack_engine x86_64-w64-mingw32-strip "$windows/kelvarin-$level.exe" "$cross_wine" "$dir/kelvarin.exe"
done
cp README.md COPYING CHANGELOG.md "$windows/"
(cd "$scratch" && zip -qrX "$staging/$(basename "$windows").zip" "$(basename "$windows")")

(cd "$staging" && sha256sum -- * >SHA256SUMS)
mkdir -p "$output"
cp "$staging"/* "$output/"
echo "== $output"
(cd "$output" && cat SHA256SUMS)
