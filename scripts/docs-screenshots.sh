#!/bin/sh
# Makes the pictures of the window that README.md shows, docs/window-en.png and
# docs/window-ru.png: the window after the whole workflow, in English and in Russian,
# drawn by the platform's X11 plugin under a virtual display (xvfb-run).
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target kestrane_docs_screenshots
KESTRANE_SCREENSHOT_DIR="$PWD/docs" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    xvfb-run -a build/default/bin/kestrane_docs_screenshots
