#!/bin/sh
# Builds a set of 320x224 pictures of different kinds with ImageMagick, quantises each
# with ImageMagick to 16 colours as well, and prints the error table of the auto palette
# (bench/AutoPaletteBench.cpp), then quantises each to 61 colours and prints the table of
# four palette lines against one. With --update the tables replace the "Auto palette" and
# "Four palette lines" sections of bench/README.md.
#
#   bench/autopalette/run.sh [--update] [BUILD_DIR]
set -eu

update=no
if [ "${1:-}" = "--update" ]; then update=yes; shift; fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/bench}

if [ ! -x "$build/bin/kestrane_autopalette_bench" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANE_BUILD_GUI=OFF \
        -DKESTRANE_BENCH=ON >/dev/null
    cmake --build "$build" --target kestrane_autopalette_bench -j2 >/dev/null
fi
command -v convert >/dev/null || { echo "run.sh: ImageMagick's convert is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/kinds-of-pictures.sh
. "$root/bench/kinds-of-pictures.sh"

set --
pictures="rose rose-detail wizard logo granite netscape plasma plasma-steel-gold hues-logo gradient-navy-orange
    gradient-radial gradient-grey text-on-gradient text-on-dark noise"
for picture in $pictures; do
    convert "$work/$picture.bmp" -dither None -colors 16 -type TrueColor "BMP3:$work/$picture-im16.bmp"
    set -- "$@" "$picture" "$work/$picture.bmp" "$work/$picture-im16.bmp"
done

status=0
"$build/bin/kestrane_autopalette_bench" "$@" >"$work/table.md" || status=$?
cat "$work/table.md"

set -- --lines
for picture in $pictures; do
    convert "$work/$picture.bmp" -dither None -colors 61 -type TrueColor "BMP3:$work/$picture-im61.bmp"
    set -- "$@" "$picture" "$work/$picture.bmp" "$work/$picture-im61.bmp"
done
echo
"$build/bin/kestrane_autopalette_bench" "$@" >"$work/lines.md" || status=$?
cat "$work/lines.md"

if [ "$update" = yes ]; then
    readme=$root/bench/README.md
    [ -f "$readme" ] || printf '# Benchmarks\n' >"$readme"
    section="$work/section.md"
    {
        printf '## Auto palette\n\n'
        printf 'Made by `bench/autopalette/run.sh --update` on %s (%s, %s cores).\n\n' \
            "$(date -u +%Y-%m-%d)" "$(uname -m)" "$(nproc)"
        printf 'The pictures are made by ImageMagick from its built-in images (rose, wizard, logo, granite,\n'
        printf 'netscape), seeded plasma fractals, gradients, text drawn with -annotate, and random noise,\n'
        printf 'all 320x224. Each column is the mean CIEDE2000 difference per pixel between the source\n'
        printf 'and what the console shows (lower is better):\n\n'
        printf -- '- "Auto palette": the 16 console colours chosen for the picture, nearest colour per pixel\n'
        printf '  (what `kestrane-cli convert --auto-palette` writes);\n'
        printf -- '- "Auto + Floyd-Steinberg": the same palette, dithered at full strength. Dithering trades\n'
        printf '  per-pixel accuracy for smoother shades, so it scores higher on a per-pixel measure;\n'
        printf -- '- "Fixed table": the fixed 16-colour reduction of "Open 320x224 bmp" (default options), each\n'
        printf '  table colour shown as its nearest console colour;\n'
        printf -- '- "ImageMagick 16, snapped": `convert -dither None -colors 16`, its colours then snapped to\n'
        printf '  the nearest console levels (0, 52, 87, 116, 144, 172, 206, 255).\n\n'
        printf 'How the palette is chosen: the picture'"'"'s colours go into a histogram; boxes split where\n'
        printf 'the squared error falls most give 16 starting colours; k-means then refines them with\n'
        printf 'every centre snapped to the nearest of the 512 console colours (as the console shows them),\n'
        printf 'and a local search tries the neighbouring console colours of each entry. Distances are\n'
        printf 'measured in CIELAB reshaped to follow CIEDE2000 (src/picture/ColorSpace.h).\n\n'
        printf 'The time is the median of seven runs of choosing the palette and mapping one picture (the\n'
        printf 'file already read), in processor time of the thread doing it, so that other programs on\n'
        printf 'the machine do not count (load average while measuring: %s).\n\n' "$(cut -d' ' -f1 /proc/loadavg)"
        cat "$work/table.md"
        printf '\n## Four palette lines\n\n'
        printf 'Made by the same run. "One line" is the auto palette above; "Four lines" chooses four\n'
        printf 'palette lines and each 8x8 tile'"'"'s line (`--lines 4`, up to 61 colours; colour 0 is shared);\n'
        printf '"ImageMagick 61, snapped" is `convert -dither None -colors 61` with its colours snapped to\n'
        printf 'the console'"'"'s levels: a reference without the tiles'"'"' limit, which no console picture has.\n'
        printf 'Mean CIEDE2000 per pixel, lower is better; the time is that of choosing the four lines and\n'
        printf 'mapping the picture, median of seven runs in thread CPU time. `kestrane_picture_bench\n'
        printf -- '--benchmark_filter=ChoosePaletteLines` times the choice alone on a generated plasma.\n\n'
        cat "$work/lines.md"
    } >"$section"
    # Replace the old section (up to the next "## " heading) or append a new one.
    awk -v sectionFile="$section" '
        BEGIN { while ((getline line < sectionFile) > 0) text = text line "\n" }
        /^## Auto palette$/ { skipping = 1; printf "%s", text; done = 1; next }
        skipping && /^## / && $0 != "## Four palette lines" { skipping = 0; print ""; }
        !skipping { print }
        END { if (!done) printf "\n%s", text }
    ' "$readme" >"$work/readme.md"
    cp "$work/readme.md" "$readme"
fi
exit $status
