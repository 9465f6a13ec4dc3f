#!/bin/sh
# Builds the Debian package from the release build and checks it and the desktop files
# with their platform's tools (lintian: no error; desktop-file-validate: not even a hint;
# appstreamcli: no warning), then installs it with apt, uses both programs from their
# installed paths, and removes the package again.
set -eu
cd "$(dirname "$0")/.."
build=build/default
[ -d "$build" ] || { echo "package-check: run the release build first" >&2; exit 1; }

rm -f "$build"/kestrane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kestrane_*.deb)
echo "package-check: built $deb"
dpkg-deb --field "$deb" Depends

# desktop-file-validate exits 0 on hints, so any line it prints is a failure here.
report=$(desktop-file-validate packaging/kestrane.desktop 2>&1) || true
if [ -n "$report" ]; then
  echo "$report" >&2
  echo "package-check: desktop-file-validate complained about packaging/kestrane.desktop" >&2
  exit 1
fi
# CI has no network: the URLs in the metadata are not fetched.
appstreamcli validate --no-net --strict packaging/io.github.kestrane.Kestrane.metainfo.xml
lintian --fail-on error "$deb"
echo "package-check: lintian, desktop-file-validate and appstreamcli passed"

if [ "$(id -u)" -ne 0 ]; then
  echo "package-check: installing skipped, installing a package needs root"
  exit 0
fi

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
  # A PNG written and read back: the picture libraries come with the package's dependencies.
  /usr/bin/kestrane-cli preview "with intro.bin" --output screen.png
  /usr/bin/kestrane-cli convert screen.png --output screen.map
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
