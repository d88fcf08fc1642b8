#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing:
# directly as root (a fresh machine may have no sudo), else through sudo. A
# package of another architecture (libfathom-dev:arm64) has that architecture
# added to dpkg's first, so that apt fetches its lists.
set -euo pipefail

missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# sudo resets the environment, so the setting goes through env on its command line.
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: installing ${missing[*]} needs root or sudo" >&2; exit 1; }
  as_root=(sudo "${as_root[@]}")
fi
for package in "${missing[@]}"; do
  [[ $package == *:* ]] || continue
  arch=${package##*:}
  [ "$arch" = "$(dpkg --print-architecture)" ] || dpkg --print-foreign-architectures | grep -qx "$arch" ||
    "${as_root[@]}" dpkg --add-architecture "$arch"
done
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq "${missing[@]}"
