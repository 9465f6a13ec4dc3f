#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
# Runs a Windows console program under Wine, quietly and without a display: the emulator
# of the windows-cross preset, for the programs its build runs (test fixtures) and for
# its tests. $WINEPREFIX, when set, wins over PREFIX; a new prefix takes a few seconds.
set -eu
prefix=$1
shift
export WINEPREFIX="${WINEPREFIX:-$prefix}"
# No display, no Mono or Gecko installers, none of Wine's own lines.
unset DISPLAY WAYLAND_DISPLAY
# Wine turns Windows file names into Linux ones through the locale's character set: without
# a UTF-8 locale (a bare CI shell has none) no Cyrillic name could be made.
export LC_ALL=C.UTF-8
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if command -v wine64 >/dev/null 2>&1; then
  exec wine64 "$@"
fi
exec /usr/lib/wine/wine64 "$@"
