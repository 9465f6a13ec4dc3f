#!/bin/sh
# Times one kestrane-cli install over 50 ROM images of 1 MiB against 50 single installs of
# the same images, with one four-line picture (--auto-palette --lines 4), interleaved in one
# run, and prints the medians and their ratio.
# Usage: bench/batch-compare.sh [RUNS]   (default 5; KESTRANE_BENCH_BUILD picks the build
# folder, default build/bench, configured and built here with the "bench" preset's settings)
set -eu
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${KESTRANE_BENCH_BUILD:-build/bench}
images=50

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_BENCH=ON -DKESTRANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target kestrane-cli payload >/dev/null
cli=$build/bin/kestrane-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrane-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# Inputs: 50 ROM images of random bytes with a Genesis header, and a picture.
mkdir "$work/roms" "$work/out"
python3 - "$work/roms" "$images" <<'PY'
import random, struct, sys
random.seed(7)
for n in range(int(sys.argv[2])):
    rom = bytearray(random.getrandbits(8) for _ in range(1024 * 1024))
    rom[0:8] = struct.pack('>II', 0x00FFFE00, 0x200)
    rom[0x100:0x110] = b'SEGA MEGA DRIVE '
    rom[0x1B0:0x1B2] = b'  '  # no SRAM
    open('%s/game%02d.bin' % (sys.argv[1], n), 'wb').write(rom)
PY
convert -seed 7 -size 320x224 plasma:fractal "$work/title.png"
picture="--picture $work/title.png --auto-palette --lines 4"

# shellcheck source=bench/timing.sh
. bench/timing.sh

# shellcheck disable=SC2086
one_command() {
  rm -f "$work"/out/*
  "$cli" install "$work"/roms/*.bin $picture --output-dir "$work/out"
}
# shellcheck disable=SC2086
single_runs() {
  rm -f "$work"/out/*
  for rom in "$work"/roms/*.bin; do
    "$cli" install "$rom" $picture --output "$work/out/$(basename "$rom")" || return 1
  done
}

one_command >/dev/null  # warm the cache
for _ in $(seq "$runs"); do
  time_once "$work/one.txt" one_command
  time_once "$work/single.txt" single_runs
done
one=$(median "$work/one.txt")
single=$(median "$work/single.txt")
echo "$images ROM images of 1 MiB, one four-line picture, median of $runs runs:"
echo "  one install command:  $one ms"
echo "  $images single installs:  $single ms"
awk -v a="$single" -v b="$one" 'BEGIN { printf "  one command is %.1fx faster\n", a / b }'
