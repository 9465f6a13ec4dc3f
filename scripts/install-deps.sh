#!/bin/sh
# Installs every Debian 12 package Kestrane needs to build, test and run.
# Safe to run again; needs root (or sudo) and the Debian package mirror.
set -eu

PACKAGES="
  build-essential cmake ninja-build pkg-config git ca-certificates
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-translations-l10n
  libgl-dev libglx-dev libvulkan-dev
  libpng-dev libjpeg-dev libgif-dev
  libcli11-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  binutils-m68k-linux-gnu
  mednafen mame blastem xvfb xauth xdotool
  imagemagick fonts-dejavu-core
  dpkg-dev file lintian desktop-file-utils appstream
  g++-mingw-w64-x86-64-posix wine64
  emscripten chromium chromium-driver python3-selenium
"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

export DEBIAN_FRONTEND=noninteractive
# shellcheck disable=SC2086
if ! dpkg-query -W -f='${Status}\n' $PACKAGES 2>/dev/null | grep -qv 'install ok installed' \
   && [ "$(dpkg-query -W -f='${Status}\n' $PACKAGES 2>/dev/null | wc -l)" -eq "$(echo $PACKAGES | wc -w)" ]; then
  echo "install-deps: all packages already installed"
  exit 0
fi
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $PACKAGES
