#!/bin/sh
# Shadowed tiles and row palettes against four palette lines (bench/MoreColoursBench.cpp) on
# the pictures of bench/autopalette/run.sh, the eight of bench/pictures/run.sh's generator
# and a few more kinds (pixel art, a flat logo, a dark photo, a banded sky).
#
#   bench/morecolours/run.sh [BUILD_DIR] [-- BENCH OPTIONS]
#
# The generator needs Debian's python3-numpy and python3-pil; ImageMagick makes the others.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build/default
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build=$1; shift; fi
if [ "${1:-}" = "--" ]; then shift; fi
folder=$root/../shared/pictures-vs-peer

if [ ! -x "$build/bin/kestrane_more_colours_bench" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANE_BUILD_GUI=OFF \
        -DKESTRANE_BENCH=ON >/dev/null
    cmake --build "$build" --target kestrane_more_colours_bench -j2 >/dev/null
fi
command -v convert >/dev/null || { echo "run.sh: ImageMagick's convert is needed" >&2; exit 1; }

work=${KESTRANE_PICTURES:-$(mktemp -d)}
[ -n "${KESTRANE_PICTURES:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"
# shellcheck source=bench/kinds-of-pictures.sh
. "$root/bench/kinds-of-pictures.sh"

# More kinds: a hard-edged logo of flat colours, pixel art scaled up without smoothing, a
# dark photo and a sky whose hues change from top to bottom.
convert -size 320x224 xc:white -fill '#c00000' -draw 'rectangle 30,30 150,190' -fill '#0040c0' \
    -draw 'circle 230,110 230,40' -fill '#ffd000' -draw 'polygon 160,200 200,130 240,200' $(out flat-logo)
convert wizard: -resize '80x56!' -colors 24 -scale '320x224!' $(out pixel-art)
convert rose: -resize '320x224!' -modulate 45,120 $(out dark-photo)
convert -size 320x112 gradient:'#102060'-'#e08040' \( -size 320x112 gradient:'#e08040'-'#204010' \) -append \
    $(out sky-bands)
if /usr/bin/python3 -c 'import numpy, PIL' 2>/dev/null && [ -f "$folder/make_pictures.py" ]; then
    PICS_DIR="$work/gen" /usr/bin/python3 "$folder/make_pictures.py" >/dev/null
    for p in "$work"/gen/pics/*.png; do cp "$p" "$work/gen-$(basename "$p")"; done
fi
"$build/bin/kestrane_more_colours_bench" "$work"/*.bmp $(ls "$work"/gen-*.png 2>/dev/null) "$@"
