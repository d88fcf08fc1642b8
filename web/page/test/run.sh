#!/usr/bin/env bash
# The analysis page's tests: the reading of the engine's text and the static
# server under node's test runner, then the page in headless Chromium
# (Debian's chromium, or the one KELVARIN_CHROMIUM names) driven by
# playwright-core against the engine package that tools/web.sh build made in
# build-web/package/. Screenshots go to build-web/page-test/. It installs
# chromium, node and npm from Debian and the page's npm packages (at the
# versions of its lock file) when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(cd ../.. && pwd)

packages=()
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
[ -n "${KELVARIN_CHROMIUM:-}" ] || command -v chromium >/dev/null || packages+=(chromium)
[ ${#packages[@]} -eq 0 ] || "$root/tools/install-deps.sh" "${packages[@]}"

# npm ci takes exactly the lock file's versions; a copy of the lock it took
# tells when it must run again.
if ! cmp -s package-lock.json node_modules/.installed-lock.json 2>/dev/null; then
  npm ci --no-audit --no-fund
  cp package-lock.json node_modules/.installed-lock.json
fi

if [ ! -f "$root/build-web/package/index.js" ]; then
  echo "web/page/test/run.sh: no engine package in build-web/package/: run tools/web.sh build first" >&2
  exit 1
fi

# One file at a time, so that the browser has the machine to itself (Debian 12's node 18 has no --test-concurrency).
status=0
for file in uci analysis serve browser; do
  node --test "test/$file.test.mjs" || status=1
done
exit $status
