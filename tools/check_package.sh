#!/usr/bin/env bash
# Checks the Debian package as a user meets it: tools/package.sh packages the
# build folder into a scratch folder; the package must be named and described
# as Debian expects, declare the packages of every shared library the engine
# links, hold the engine, its manual page, documentation and changelog (its
# latest entry the package's version) and nothing else,
# and install with dpkg into a throwaway root against this machine's
# installed packages; the unpacked engine must give the version and the
# README's bench signature. Exits 77 (skipped) where dpkg-deb, dpkg-shlibdeps,
# file (which CPack runs) or CPack's DEB generator is missing.
# Usage: tools/check_package.sh BUILD_DIR VERSION
set -euo pipefail

tools=$(cd "$(dirname "$0")" && pwd)
build=$1
version=$2

for tool in dpkg dpkg-deb dpkg-shlibdeps dpkg-architecture readelf file; do
  command -v "$tool" >/dev/null || { echo "check_package: $tool is not installed" >&2; exit 77; }
done
cpack --help | grep -qE '^ *DEB +=' || { echo "check_package: cpack has no DEB generator" >&2; exit 77; }

fail() { echo "check_package: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
package=$("$tools/package.sh" -b "$build" -o "$scratch/out" | tail -n 1)
arch=$(dpkg --print-architecture)
[ "$(basename "$package")" = "kelvarin_${version}_$arch.deb" ] ||
  fail "the package is $(basename "$package"), not kelvarin_${version}_$arch.deb"

field() { dpkg-deb --field "$package" "$1"; }
for expected in Package=kelvarin Version="$version" Architecture="$arch" Section=games Priority=optional \
  Recommends=man-db; do
  [ "$(field "${expected%%=*}")" = "${expected#*=}" ] ||
    fail "${expected%%=*} is '$(field "${expected%%=*}")', not '${expected#*=}'"
done
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "no maintainer 'Name <address>': '$(field Maintainer)'"
description=$(field Description)
[ -n "$(head -n 1 <<<"$description")" ] && [ "$(wc -l <<<"$description")" -gt 1 ] ||
  fail "the description needs a summary line and a long text: '$description'"

# Every file, owned by root; any other (a test, a tool) would be a mistake.
contents=$(dpkg-deb --contents "$package")
! grep -v ' root/root ' <<<"$contents" || fail "files not owned by root"
files=$(awk '$1 !~ /^d/ {print $1, $NF}' <<<"$contents" | sort)
expected=$(printf '%s\n' '-rwxr-xr-x ./usr/games/kelvarin' '-rw-r--r-- ./usr/share/doc/kelvarin/README.md' \
  '-rw-r--r-- ./usr/share/doc/kelvarin/changelog.gz' '-rw-r--r-- ./usr/share/doc/kelvarin/copyright' \
  '-rw-r--r-- ./usr/share/man/man6/kelvarin.6.gz' | sort)
[ "$files" = "$expected" ] || fail "the package holds"$'\n'"$files"$'\n'"instead of"$'\n'"$expected"

dpkg-deb -x "$package" "$scratch/root"
changed=$(gzip -dc "$scratch/root/usr/share/doc/kelvarin/changelog.gz" | head -n 1)
[[ $changed == "kelvarin ($version) "* ]] || fail "the changelog's latest entry is '$changed', not version $version"
engine=$scratch/root/usr/games/kelvarin
[ "$("$engine" --version)" = "Kelvarin $version" ] || fail "the engine says '$("$engine" --version)'"

# The packages of the libraries the engine needs, as this machine's dpkg
# knows them, must all be in Depends: libfathom1 where the engine probes
# tablebases, the C and C++ run-time libraries always.
depends=$(field Depends | tr ',|' '\n' | sed 's/(.*)//; s/ //g')
libraries=$(readelf -d "$engine" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$libraries" ] || fail "readelf finds no shared library that the engine needs"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for library in $libraries; do
  owner=$(dpkg -S "*/$multiarch/$library" 2>/dev/null | awk -F '[:,]' '/: \// && !found { print $1; found = 1 }') ||
    fail "no installed package ships $library"
  grep -qx "$owner" <<<"$depends" || fail "Depends ($(field Depends)) does not name $owner, which ships $library"
done

# The shipped page documents the shipped engine (skipped where groff is missing).
gzip -dc "$scratch/root/usr/share/man/man6/kelvarin.6.gz" >"$scratch/kelvarin.6"
"$tools/check_manpage.sh" "$scratch/kelvarin.6" "$engine" || [ $? -eq 77 ]

# dpkg installs it into a throwaway root, its dependencies checked against a
# copy of this machine's package database (empty file lists keep it quiet
# and quick).
admin=$scratch/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" "$scratch/installed"
cp /var/lib/dpkg/status "$admin/status"
(cd /var/lib/dpkg/info && for list in *.list; do : >"$admin/info/$list"; done)
dpkg --admindir="$admin" --instdir="$scratch/installed" --force-not-root --force-unsafe-io --log=/dev/null \
  -i "$package" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg cannot install the package"; }
[ "$(dpkg-query --admindir="$admin" -W -f='${Status} ${Version}' kelvarin)" = "install ok installed $version" ] ||
  fail "dpkg did not record kelvarin $version as installed"
"$scratch/installed/usr/games/kelvarin" --version >/dev/null || fail "the installed engine does not start"

"$tools/check_bench.sh" "$engine"
echo "check_package: $(basename "$package") ($(field Depends)) installs and runs"
