#!/usr/bin/env bash
# The release files, written into dist/:
#   quorvane-<version>-windows-x64.zip        the portable folder, stripped
#   quorvane-<version>-windows-x64-debug.zip  its debug symbols, a .debug file
#                                             beside each binary, which names it
#                                             (a debug link)
#   quorvane-<version>-windows-x64.msi        the per-user installer
#   quorvane_<version>_amd64.deb              the Debian package
#   SHA256SUMS                                of them all
# The version is the project's (CMakeLists.txt), the one the program shows.
#
#   QV_QT_MINGW     as for scripts/windows.sh. The Windows program folder is
#                   the one scripts/windows.sh writes into build-windows/; the
#                   Windows step runs first when there is none.
#   QV_LINUX_BUILD  a configured Linux build folder to take the program from
#                   (CI gives the test command's build-test); default
#                   build-release, a release build configured here.
# tests/release/check.sh tests the files.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/deps.sh release
version=$(bash scripts/version.sh)
dist=$root/dist
mkdir -p "$dist"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- Windows: the portable folder, stripped, its zip and its installer ---
name=quorvane-$version-windows-x64
if [ ! -f "build-windows/$name/quorvane.exe" ]; then
  bash scripts/windows.sh
fi
lean=$work/$name
debug=$work/debug/$name
cp -r "build-windows/$name" "$lean"
# Only the plugins the program loads: it shows no image files (its icons are
# built in), so no image format plugin.
rm -rf "$lean/imageformats"
# The symbols go into a .debug file each, which the stripped binary names.
while IFS= read -r -d '' binary; do
  relative=${binary#"$lean/"}
  mkdir -p "$debug/$(dirname "$relative")"
  x86_64-w64-mingw32-objcopy --only-keep-debug "$binary" "$debug/$relative.debug"
  x86_64-w64-mingw32-strip --strip-all "$binary"
  (cd "$(dirname "$binary")" &&
    x86_64-w64-mingw32-objcopy --add-gnu-debuglink="$debug/$relative.debug" "$(basename "$binary")")
done < <(find "$lean" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
rm -f "$dist/$name.zip" "$dist/$name-debug.zip"
(cd "$work" && cmake -E tar cf "$dist/$name.zip" --format=zip "$name")
(cd "$work/debug" && cmake -E tar cf "$dist/$name-debug.zip" --format=zip "$name")
bash scripts/msi.sh "$lean" "$version" "$dist/$name.msi"

# --- Linux: the Debian package ---
linux=${QV_LINUX_BUILD:-build-release}
if [ ! -f "$linux/CMakeCache.txt" ]; then
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF \
    -DQV_BUILD_BENCH=OFF
fi
cmake --build "$linux" --target quorvane
bash scripts/deb.sh "$linux" "$version" "$dist"

(cd "$dist" && sha256sum "$name.zip" "$name-debug.zip" "$name.msi" "quorvane_${version}_amd64.deb" >SHA256SUMS)
ls -l "$dist"
echo "release.sh: done in $SECONDS s"
