#!/bin/sh
# Makes the pictures README.md shows: docs/window-en.png and docs/window-ru.png, the window
# after the whole workflow, in English and in Russian, drawn by the platform's X11 plugin
# under a virtual display (xvfb-run); and docs/more-colours.png (below).
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target kestrane_docs_screenshots
KESTRANE_SCREENSHOT_DIR="$PWD/docs" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    xvfb-run -a build/default/bin/kestrane_docs_screenshots

# docs/more-colours.png: ImageMagick's rose as drawn, then as the intro shows it with four
# palette lines and with more colours (kestrane-cli preview, the console's levels).
cmake --build --preset default --target kestrane-cli payload test_games
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert rose: -resize '320x224!' -type TrueColor "BMP3:$work/rose.bmp"
cli=build/default/bin/kestrane-cli
"$cli" install build/default/games/bands-even.bin --output "$work/rom.bin" >/dev/null
"$cli" preview "$work/rom.bin" --picture "$work/rose.bmp" --auto-palette --lines 4 --output "$work/four.png" >/dev/null
"$cli" preview "$work/rom.bin" --picture "$work/rose.bmp" --auto-palette --shadow --row-palettes \
    --output "$work/more.png" >/dev/null
convert "$work/rose.bmp" "$work/four.png" "$work/more.png" -bordercolor white -border 2 +append \
    -strip docs/more-colours.png
