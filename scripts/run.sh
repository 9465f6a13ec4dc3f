#!/bin/sh
# Installs what is needed, builds, and runs Kestrane: the window when a display is
# present, otherwise the command line installs the intro into the demo ROM.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
bin=build/default/bin
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/kestrane"
fi
demo="$bin/demo-game.bin"
out=build/default/demo-with-intro.bin
echo "No display: installing the intro into the demo ROM with kestrane-cli."
"$bin/kestrane-cli" install "$demo" --output "$out" --auto-rewind
"$bin/kestrane-cli" info "$out"
echo "Done: $out boots into the Kestrane intro, then the demo game (try: /usr/games/mednafen $out)."
