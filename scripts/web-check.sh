#!/bin/sh
# The page: builds it (the web preset, into build/web) and runs its tests in headless
# chromium (tests/web/web_check.py): each command through window.kestrane.run against the
# native kestrane-cli of build/default on the same inputs, the single file opened from
# file://, what users met (odd files, names and numbers, quick choices, the Russian page),
# and no request after load. Needs the Debian packages emscripten, chromium,
# chromium-driver and python3-selenium (scripts/install-deps.sh).
set -eu
cd "$(dirname "$0")/.."
start=$(date +%s)
jobs=$(nproc 2>/dev/null || echo 2)
# emcc's JavaScript tools find their node modules (acorn) only there.
export NODE_PATH=/usr/share/nodejs

# The native side of the comparison: kestrane-cli, its payload and the test ROM image.
if [ ! -f build/default/build.ninja ]; then
  cmake --preset default
fi
cmake --build --preset default -j "$jobs" --target kestrane-cli payload kestrane_rom_fixture_files

cmake --preset web
cmake --build --preset web -j "$jobs"
/usr/bin/python3 tests/web/web_check.py --web build/web --native build/default \
  --pictures tests/fixtures/pictures

# The zip holds both forms of the page.
cmake -E tar tf build/web/kestrane-web.zip | grep -qx 'kestrane-web/kestrane.html'
cmake -E tar tf build/web/kestrane-web.zip | grep -qx 'kestrane-web/site/index.wasm'

echo "web-check: passed in $(( $(date +%s) - start )) s"
