#!/bin/sh
# The Windows build, checked from Linux:
#   1. kestrane-cli.exe and the core's tests built with the windows-cross preset (MinGW-w64);
#   2. the core and command-line test programs run under Wine, each once, in a
#      headless prefix in a temporary folder;
#   3. the ZIP package made and its contents listed;
#   4. ROM images patched by kestrane-cli.exe under Wine compared byte for byte with the
#      ones the Linux build makes from the same inputs (install with a BMP picture, a palette
#      and parameters, then edit; the BPS and IPS patches of both), and the pixel maps of a
#      PNG and a GIF picture; each build's indexed PNG of four palette lines read back as
#      drawn by the other; and the pixel maps of a picture of more colours, undithered and
#      dithered.
# Needs the release build (build/default) for the Linux side of step 4.
set -eu
cd "$(dirname "$0")/.."
linux_cli="$(pwd)/build/default/bin/kestrane-cli"
[ -x "$linux_cli" ] || { echo "windows-check: run the release build first" >&2; exit 1; }
jobs=$(nproc 2>/dev/null || echo 2)
started=$(date +%s)

WINEPREFIX=$(mktemp -d)
work=$(mktemp -d)
export WINEPREFIX
# wineserver stays a few seconds after the last program; stop it before removing its prefix.
cleanup() {
  if command -v wineserver >/dev/null 2>&1; then wineserver -k 2>/dev/null || true; fi
  if [ -x /usr/lib/wine/wineserver ]; then /usr/lib/wine/wineserver -k 2>/dev/null || true; fi
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT
wine="$(pwd)/cmake/wine-run.sh"

cmake --preset windows-cross
cmake --build --preset windows-cross -j "$jobs"
ctest --preset windows-cross -j "$jobs"

rm -f build/windows-cross/kestrane-cli-*-windows-x64.zip
(cd build/windows-cross && cpack >/dev/null)
zip=$(ls build/windows-cross/kestrane-cli-*-windows-x64.zip)
echo "windows-check: built $zip"
cmake -E tar tf "$zip"

# The same inputs for both builds, with a space and Cyrillic letters in every name.
exe="$(pwd)/build/windows-cross/bin/kestrane-cli.exe"
rom=build/default/bin/demo-game.bin
[ -f "$rom" ] || rom=build/default/tests/fixtures/rom/files/test-rom.bin
mkdir "$work/linux" "$work/windows"
convert -size 320x224 gradient:navy-gold -fill white -draw "circle 160,112 200,140" \
  -type TrueColor "BMP3:$work/картинка 1.bmp"
convert "$work/картинка 1.bmp" -rotate 180 -type TrueColor "BMP3:$work/картинка 2.bmp"
convert rose: -resize '320x224!' -type TrueColor "BMP3:$work/роза.bmp"
printf '\016\356\000\356\016\000\000\016\010\210\000\210\010\000\000\010' > "$work/палитра.kstpal"
for side in linux windows; do
  cp "$rom" "$work/$side/игра 1.bin"
  cp "$work/картинка 1.bmp" "$work/картинка 2.bmp" "$work/роза.bmp" "$work/палитра.kstpal" "$work/$side/"
done
patch_both() {
  # $1: linux or windows; the rest: the command's arguments.
  side=$1
  shift
  if [ "$side" = linux ]; then
    (cd "$work/linux" && "$linux_cli" "$@" >/dev/null)
  else
    (cd "$work/windows" && "$wine" "$WINEPREFIX" "$exe" "$@" >/dev/null)
  fi
}
for side in linux windows; do
  patch_both $side install "игра 1.bin" --output "с интро.bin" --picture "картинка 1.bmp" --transparent 3 \
    --palette "палитра.kstpal" --speed 48 --auto-rewind --bps "установка.bps" --ips "установка.ips"
  cp "$work/$side/с интро.bin" "$work/$side/правка.bin"
  patch_both $side edit "правка.bin" --picture "картинка 2.bmp" --greyscale --speed 96 --no-auto-rewind \
    --bps "правка.bps" --ips "правка.ips"
done
# Lossless pictures decode to the same pixels on both (JPEG decoders may differ).
for picture in title.png title.gif; do
  for side in linux windows; do
    cp "tests/fixtures/pictures/$picture" "$work/$side/"
    patch_both $side convert "$picture" --output "$picture.map" --transparent 2
  done
done
for file in "с интро.bin" "установка.bps" "установка.ips" "правка.bin" "правка.bps" "правка.ips" \
            title.png.map title.gif.map; do
  cmp "$work/linux/$file" "$work/windows/$file"
done
# The indexed PNG of four palette lines each side writes comes back as drawn on the other:
# the same pixel map and palette file as the side that wrote it made.
for side in linux windows; do
  patch_both $side convert "картинка 1.bmp" --output "линии.map" --auto-palette "линии.kstpal" --lines 4 \
    --save-png "линии.png"
done
cp "$work/linux/линии.png" "$work/windows/из linux.png"
cp "$work/windows/линии.png" "$work/linux/из windows.png"
patch_both windows convert "из linux.png" --output "обратно.map" --auto-palette "обратно.kstpal" --exact
patch_both linux convert "из windows.png" --output "обратно.map" --auto-palette "обратно.kstpal" --exact
for pair in "linux windows" "windows linux"; do
  set -- $pair
  cmp "$work/$1/линии.map" "$work/$2/обратно.map"
  cmp "$work/$1/линии.kstpal" "$work/$2/обратно.kstpal"
done
# A picture of more colours, undithered and dithered: the planner gives both builds the same
# bytes (and the rose takes both techniques: its map carries the part).
for side in linux windows; do
  patch_both $side convert "роза.bmp" --output "больше.map" --auto-palette "больше.kstpal" --shadow --row-palettes
  patch_both $side convert "роза.bmp" --output "больше fs.map" --auto-palette "больше fs.kstpal" --shadow \
    --row-palettes --dither floyd-steinberg
done
for file in "больше.map" "больше.kstpal" "больше fs.map" "больше fs.kstpal"; do
  cmp "$work/linux/$file" "$work/windows/$file"
done
[ "$(wc -c < "$work/linux/больше.map")" -eq 36992 ]
echo "windows-check: kestrane-cli.exe under Wine wrote every file byte for byte as the Linux build,"
echo "windows-check: and each build took the other's indexed PNG back as drawn"
echo "windows-check: took $(($(date +%s) - started)) s"
