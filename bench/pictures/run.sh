#!/bin/sh
# The intro's screen against the pictures it was made from (bench/PictureQualityBench.cpp):
# eight colourful pictures made by a generator script, each given one and four palette
# lines with every dither mode, measured with the four figures the same folder defines, and
# the four-line rows set beside that folder's figures of a tiled palette quantiser.
#
#   bench/pictures/run.sh [FOLDER] [BUILD_DIR]
#
# FOLDER holds make_pictures.py and peer-figures.json (default: ../shared/pictures-vs-peer
# beside the project). The generator needs Debian's python3-numpy and python3-pil.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
folder=${1:-$root/../shared/pictures-vs-peer}
build=${2:-$root/build/default}

if [ ! -x "$build/bin/kestrane_picture_quality_bench" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANE_BUILD_GUI=OFF \
        -DKESTRANE_BENCH=ON >/dev/null
    cmake --build "$build" --target kestrane_picture_quality_bench payload -j2 >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PICS_DIR="$work" /usr/bin/python3 "$folder/make_pictures.py"
"$build/bin/kestrane_picture_quality_bench" "$build/bin/int.dll" "$work"/pics/*.png \
    --figures "$folder/peer-figures.json"
