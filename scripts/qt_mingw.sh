#!/usr/bin/env bash
# Prints the folder of the team's Qt for x86_64-w64-mingw32, unpacked from
# its tarball in ../shared/windows/ beside the project (else in
# /work/shared/windows/) into ~/.cache/quorvane/ the first time.
#
# The copy is unpacked aside and moved into place whole, together with a
# stamp naming the tarball it came from, so a run that was cut short leaves
# no half copy that would pass for a whole one, and a new tarball is
# unpacked again. Parallel runs take turns under a lock.
set -euo pipefail
cd "$(dirname "$0")/.."
# xz-utils unpacks the tarball; what the script prints is the folder only.
bash scripts/deps.sh windows >&2
name=qt-6.4.2-x86_64-w64-mingw32
tarball=""
for dir in "$PWD/../shared/windows" /work/shared/windows; do
  if [ -f "$dir/$name.tar.xz" ]; then
    tarball=$(cd "$dir" && pwd)/$name.tar.xz
    break
  fi
done
[ -n "$tarball" ] || { echo "no $name.tar.xz in ../shared/windows/ or /work/shared/windows/" >&2; exit 1; }

cache=$HOME/.cache/quorvane/prebuilt
qt=$cache/$name
stamp="$tarball $(stat -c '%s %Y' "$tarball")"
mkdir -p "$cache"
exec 9>"$cache/$name.lock"
flock 9
rm -rf "$cache"/.unpack.*  # left by a run that was cut short
if [ "$(cat "$qt/.unpacked-from" 2>/dev/null)" != "$stamp" ]; then
  echo "Unpacking $tarball into $cache" >&2
  work=$(mktemp -d "$cache/.unpack.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  tar -xJf "$tarball" -C "$work"
  [ -f "$work/$name/lib/cmake/Qt6SerialPort/Qt6SerialPortConfig.cmake" ] ||
    { echo "$tarball holds no $name/ with QtSerialPort" >&2; exit 1; }
  printf '%s\n' "$stamp" >"$work/$name/.unpacked-from"
  [ ! -e "$qt" ] || mv -T "$qt" "$work/old"
  mv -T "$work/$name" "$qt"
fi
echo "$qt"
