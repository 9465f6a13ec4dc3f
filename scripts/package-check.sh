#!/bin/sh
# Builds the Debian package from the release build, installs it with apt, uses both
# programs from their installed paths, and removes the package again.
set -eu
cd "$(dirname "$0")/.."
build=build/default
[ -d "$build" ] || { echo "package-check: run the release build first" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  echo "package-check: skipped, installing a package needs root"
  exit 0
fi

rm -f "$build"/kestrane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kestrane_*.deb)
echo "package-check: built $deb"
dpkg-deb --field "$deb" Depends

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "./$deb" >/dev/null
trap 'apt-get remove -y -q kestrane >/dev/null 2>&1 || true' EXIT

work=$(mktemp -d)
cp "$build/bin/demo-game.bin" "$work/demo game.bin"
# Run from an empty folder so nothing of the build tree can be found by accident.
(
  cd "$work"
  /usr/bin/kestrane-cli --version
  /usr/bin/kestrane-cli install "demo game.bin" --output "with intro.bin" --auto-rewind
  /usr/bin/kestrane-cli info "with intro.bin"
)
test -f /usr/share/kestrane/int.dll
test -f /usr/share/kestrane/kestrane_ru.qm
test -f /usr/share/applications/kestrane.desktop
test -f /usr/share/man/man1/kestrane-cli.1.gz

# The window must start and keep running until it is stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 2 /usr/bin/kestrane || status=$?
if [ "$status" -ne 124 ]; then
  echo "package-check: kestrane ended with status $status instead of running" >&2
  exit 1
fi
rm -rf "$work"
apt-get remove -y -q kestrane >/dev/null
trap - EXIT
echo "package-check: installed, used and removed the package"
