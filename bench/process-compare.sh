#!/bin/sh
# Times whole processes side by side, interleaved in one run, and prints the medians:
#   kestrane-cli install (BMP or PNG picture, palette, parameters) on a 4 MiB - 40 KiB ROM
#     vs  cp of that ROM followed by sync of the copy (install syncs what it writes)
#   kestrane-cli info of that ROM  vs  cat of it
#   kestrane-cli convert of a 320x224 picture  vs  ImageMagick convert -dither None -remap
#   the window's start to its first shown frame  vs  a minimal Qt window (both offscreen)
# Usage: bench/process-compare.sh [RUNS]   (default 9; KESTRANE_BENCH_BUILD picks the build
# folder, default build/bench, configured and built here with the "bench" preset's settings)
set -eu
cd "$(dirname "$0")/.."
runs=${1:-9}
build=${KESTRANE_BENCH_BUILD:-build/bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_BENCH=ON -DKESTRANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target kestrane-cli kestrane_first_frame_bench payload >/dev/null
bin=$build/bin
cli=$bin/kestrane-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# Inputs: a ROM image of random bytes with a Genesis header, a picture, a palette file and
# the fixed 16-colour table as a picture for ImageMagick's -remap.
python3 - "$work/game.bin" "$work/title.kstpal" <<'PY'
import random, struct, sys
random.seed(7)
rom = bytearray(random.getrandbits(8) for _ in range(4 * 1024 * 1024 - 40 * 1024))
rom[0:8] = struct.pack('>II', 0x00FFFE00, 0x200)
rom[0x100:0x110] = b'SEGA MEGA DRIVE '
open(sys.argv[1], 'wb').write(rom)
open(sys.argv[2], 'wb').write(bytes(random.getrandbits(8) & 0x0E for _ in range(64)))
PY
convert -seed 7 -size 320x224 plasma:fractal "$work/title.png"
convert "$work/title.png" -type truecolor "BMP3:$work/title.bmp"
convert xc:'#000000' xc:'#800000' xc:'#008000' xc:'#808000' xc:'#000080' xc:'#800080' xc:'#008080' \
  xc:'#C0C0C0' xc:'#808080' xc:'#FF0000' xc:'#00FF00' xc:'#FFFF00' xc:'#0000FF' xc:'#FF00FF' xc:'#00FFFF' \
  xc:'#FFFFFF' +append "$work/palette.png"

# shellcheck source=bench/timing.sh
. bench/timing.sh

# install_kestrane PICTURE
install_kestrane() {
  rm -f "$work/out.bin"
  "$cli" install "$work/game.bin" --output "$work/out.bin" --picture "$work/$1" \
    --palette "$work/title.kstpal" --speed 32 --auto-rewind
}
install_bmp() { install_kestrane title.bmp; }
install_png() { install_kestrane title.png; }
install_cp() {
  rm -f "$work/out.bin"
  cp "$work/game.bin" "$work/out.bin" && sync "$work/out.bin"
}
info_kestrane() { "$cli" info "$work/game.bin"; }
info_cat() { cat "$work/game.bin"; }
convert_kestrane() { "$cli" convert "$work/title.png" --output "$work/title.map"; }
convert_magick() { convert "$work/title.png" -dither None -remap "$work/palette.png" "$work/remapped.png"; }
frame_kestrane() { QT_QPA_PLATFORM=offscreen timeout 30 "$bin/kestrane_first_frame_bench"; }
frame_minimal() { QT_QPA_PLATFORM=offscreen timeout 30 "$bin/kestrane_first_frame_bench" minimal; }

# One warm-up of each, then the pairs interleaved so that both sides see the same machine.
pairs="install_bmp install_cp install_png install_cp info_kestrane info_cat convert_kestrane convert_magick frame_kestrane frame_minimal"
for f in $pairs; do
  "$f" >/dev/null 2>&1 || { echo "failed: $f" >&2; exit 1; }
done
i=0
while [ "$i" -lt "$runs" ]; do
  for f in $pairs; do
    time_once "$work/$f.times" "$f"
  done
  i=$((i + 1))
done

row() {
  a=$(median "$work/$2.times")
  b=$(median "$work/$3.times")
  ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')
  printf '| %s | %s ms | %s ms | %s |\n' "$1" "$a" "$b" "$ratio"
}
echo "Medians of $runs runs, $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg) at the end:"
echo
echo "| Comparison | Kestrane | Reference | Ratio |"
echo "|---|---|---|---|"
row "install (BMP picture, palette, speed, rewind) vs cp + sync, 4 MiB - 40 KiB ROM" install_bmp install_cp
row "install (PNG picture, palette, speed, rewind) vs cp + sync, 4 MiB - 40 KiB ROM" install_png install_cp
row "info vs cat, 4 MiB - 40 KiB ROM" info_kestrane info_cat
row "convert 320x224 PNG vs ImageMagick -dither None -remap" convert_kestrane convert_magick
row "window start to first frame vs minimal Qt window (offscreen)" frame_kestrane frame_minimal
