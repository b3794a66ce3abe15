#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages the build needs, only those missing.
# Usage: scripts/deps.sh [run|test|windows|release]
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-serialport-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev
          fonts-dejavu-core)
# clang-format-14 is the formatter whose output the house style is checked
# against (Debian 12's clang-format; a newer one formats some lines otherwise).
if [ "${1:-run}" = test ]; then
  packages+=(clang clang-format clang-format-14 lld libbenchmark-dev xvfb xauth x11-utils xdotool libxcb-damage0-dev
             cups cups-client cups-daemon ghostscript printer-driver-cups-pdf
             dbus-daemon at-spi2-core python3-pyatspi imagemagick)
fi
# The Windows build: the cross compiler, Wine, socat for the COM port pairs,
# Xvfb for the window tests, the free faces renamed for the Wine prefixes
# (and the tool that renames them), and what building Qt from source takes.
# wine64 only recommends wine, which holds wineboot, winepath and wineserver.
if [ "${1:-run}" = windows ]; then
  packages+=(mingw-w64 g++-mingw-w64-x86-64-posix wine64 wine socat xvfb xauth x11-utils xdotool
             imagemagick xz-utils dpkg-dev fonts-liberation python3-fonttools)
fi

# The release files and their checks: the MSI maker, the Debian packaging
# tools and validators, and Wine with Xvfb to try the Windows files.
if [ "${1:-run}" = release ]; then
  packages+=(wixl msitools lintian dpkg-dev desktop-file-utils appstream mingw-w64 wine64 wine xvfb xauth
             x11-utils xdotool)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Through env, since sudo drops the caller's DEBIAN_FRONTEND.
apt_install() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"; }
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  apt_install "${missing[@]}"
fi

# The sanitizer runtime that goes with the installed clang (libFuzzer, ASan),
# where clang does not find libFuzzer already.
fuzzer=$(clang -print-file-name="libclang_rt.fuzzer-$(uname -m).a" 2>/dev/null || true)
if [ "${1:-run}" = test ] && [ ! -f "$fuzzer" ]; then
  major=$(clang -dumpversion | cut -d. -f1)
  rt="libclang-rt-${major}-dev"
  if apt-cache show "$rt" >/dev/null 2>&1 &&
     ! dpkg-query -W -f='${Status}' "$rt" 2>/dev/null | grep -q 'install ok installed'; then
    apt_install "$rt"
  fi
fi
