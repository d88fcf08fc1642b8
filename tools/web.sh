#!/usr/bin/env bash
# The engine as WebAssembly, and its npm package.
#   build  both flavours with emscripten: build-web/threads/ (the search's
#          threads as Workers over a SharedArrayBuffer) and build-web/single/
#          (one thread, on any page); each must print the bench signature
#          README.md gives under node. Then the package folder
#          build-web/package/ from web/package/ and the two flavours
#   pack   build-web/kelvarin-VERSION.tgz (npm pack of build-web/package/)
#   test   the package's tests under node (web/package/test/, against
#          build-web/package/ and, for the protocol session, the native engine
#          KELVARIN_NATIVE, default build/kelvarin), then the page's browser
#          test (web/page/test/run.sh) where there is one
#   serve  the analysis page (web/page/serve.mjs [PORT] [--no-isolation])
#   speed  [RUNS] the bench's speed of both flavours under node and in
#          headless Chromium (driven by playwright-core, web/speed/) beside
#          the native engine (KELVARIN_NATIVE, default build/kelvarin), the
#          start-up time to uciok and the .wasm sizes: figures, not a test
# It installs emscripten (and node where missing) as the other scripts
# install what they need. KELVARIN_WEB_ARCH is the WebAssembly level (wasm or
# wasm-simd128, default wasm); build and test jobs CMAKE_BUILD_PARALLEL_LEVEL,
# else 4.
# Usage: tools/web.sh build|pack|test|serve|speed [arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case $mode in
  build | pack | test | serve | speed) shift ;;
  *) echo "usage: $0 build|pack|test|serve|speed [arguments]" >&2; exit 2 ;;
esac
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
arch=${KELVARIN_WEB_ARCH:-wasm}
signature=$(sed -n 's/^Bench signature: `\([0-9]*\)`.*/\1/p' README.md)
version=$(sed -n 's/^project(kelvarin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# npm's versions have three numbers.
npm_version=$version
[[ $version =~ ^[0-9]+\.[0-9]+$ ]] && npm_version=$version.0

need_node() {
  command -v node >/dev/null && command -v npm >/dev/null || tools/install-deps.sh nodejs npm
}

web_build() {
  local flavour=$1 dir=build-web/$1
  emcmake cmake --no-warn-unused-cli -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKELVARIN_ARCH="$arch" \
    -DKELVARIN_WEB_FLAVOUR="$flavour" -DKELVARIN_SYZYGY=OFF -DKELVARIN_TESTS=OFF >"$dir.log" 2>&1 ||
    { tail -n 40 "$dir.log" >&2; exit 1; }
  cmake --build "$dir" -j "$jobs" --target kelvarin >>"$dir.log" 2>&1 || { tail -n 40 "$dir.log" >&2; exit 1; }
}

assemble_package() {
  local to=build-web/package
  rm -rf "$to"
  mkdir -p "$to/bin" "$to/dist/single" "$to/dist/threads"
  cp web/package/index.js web/package/index.d.ts web/package/README.md COPYING "$to/"
  cp web/package/bin/kelvarin.js "$to/bin/"
  cp web/package/worker.js web/package/node-worker.cjs "$to/dist/"
  # Emscripten's modules are scripts, not ES modules: node must read them so.
  echo '{ "type": "commonjs" }' >"$to/dist/package.json"
  cp build-web/single/kelvarin.js build-web/single/kelvarin.wasm "$to/dist/single/"
  cp build-web/threads/kelvarin.js build-web/threads/kelvarin.wasm build-web/threads/kelvarin.worker.js "$to/dist/threads/"
  node -e 'const fs = require("fs"); const [from, to, version] = process.argv.slice(1);
    const manifest = JSON.parse(fs.readFileSync(from, "utf8"));
    manifest.version = version;
    fs.writeFileSync(to, JSON.stringify(manifest, null, 2) + "\n");' web/package/package.json "$to/package.json" "$npm_version"
}

check_bench() {
  local flavour=$1 got
  got=$(KELVARIN_FLAVOUR=$flavour node build-web/package/bin/kelvarin.js bench 2>/dev/null | sed -n 's/^signature = //p')
  if [ "$got" != "$signature" ]; then
    echo "web.sh: the $flavour flavour's bench gives signature '$got' under node, not $signature" >&2
    exit 1
  fi
  echo "build-web/$flavour ($arch): signature = $got"
}

case $mode in
  build)
    tools/install-deps.sh emscripten cmake
    need_node
    # Emscripten's JavaScript tools take their modules (acorn) from Debian's
    # node folder, which a node not from Debian does not search.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    mkdir -p build-web
    web_build single
    web_build threads
    assemble_package
    check_bench single
    check_bench threads
    ;;
  pack)
    need_node
    [ -f build-web/package/package.json ] || { echo "web.sh: no build-web/package: run tools/web.sh build first" >&2; exit 1; }
    (cd build-web/package && npm pack --silent --pack-destination .. >/dev/null)
    echo "build-web/kelvarin-$npm_version.tgz"
    ;;
  test)
    need_node
    [ -f build-web/package/package.json ] || { echo "web.sh: no build-web/package: run tools/web.sh build first" >&2; exit 1; }
    node --test web/package/test/
    if [ -x web/page/test/run.sh ]; then web/page/test/run.sh; fi
    ;;
  serve)
    need_node
    exec node web/page/serve.mjs "$@"
    ;;
  speed)
    need_node
    command -v "${KELVARIN_CHROMIUM:-chromium}" >/dev/null || tools/install-deps.sh chromium
    [ -f build-web/package/package.json ] || { echo "web.sh: no build-web/package: run tools/web.sh build first" >&2; exit 1; }
    # npm ci takes the lock file's versions; a copy of the lock it took tells when it must run again.
    if ! cmp -s web/speed/package-lock.json web/speed/node_modules/.installed-lock.json 2>/dev/null; then
      (cd web/speed && npm ci --no-audit --no-fund --silent && cp package-lock.json node_modules/.installed-lock.json)
    fi
    exec node web/speed/speed.mjs "$@"
    ;;
esac
