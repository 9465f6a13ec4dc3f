#!/bin/sh
# Installs what is needed, builds, and runs every test:
#   1. the release build with all tests, the emulator end-to-end tests among them;
#   2. the unit, command-line and GUI tests again under AddressSanitizer and
#      UndefinedBehaviorSanitizer (the slow fault and emulator tests run once, in step 1);
#   3. a bounded run of every fuzz target;
#   4. the Debian package: built, checked by lintian (and the desktop entry and AppStream
#      file by their validators), installed, used from its installed paths, removed;
#   5. kestrane-cli.exe for Windows: cross-built, its tests run under Wine, packed, and its
#      patched ROM images compared with the Linux build's (scripts/windows-check.sh);
#   6. the page: built as WebAssembly, its commands compared with kestrane-cli's in headless
#      chromium (scripts/web-check.sh).
# KESTRANE_QUICK=1 stops after step 1.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

echo "== release build and tests"
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

if [ "${KESTRANE_QUICK:-0}" = "1" ]; then
  exit 0
fi

echo "== sanitizer build and tests"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan -j "$jobs" -LE "e2e|faults"

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz smoke runs"
  ./scripts/fuzz.sh smoke
fi

if [ -x scripts/package-check.sh ]; then
  echo "== Debian package"
  ./scripts/package-check.sh
fi
if [ -x scripts/windows-check.sh ]; then
  echo "== Windows build, tests under Wine"
  ./scripts/windows-check.sh
fi
if [ -x scripts/web-check.sh ]; then
  echo "== the page, in headless chromium"
  ./scripts/web-check.sh
fi
echo "All stages passed."
