#!/usr/bin/env bash
# The program for Windows: cross-builds it with MinGW-w64, writes the
# portable folder and its zip, build-windows/quorvane-<version>-windows-x64.zip,
# starts the program from the zip on a fresh Wine prefix under Xvfb, then runs
# the whole test suite under Wine, and the socket component's tests once more
# on its portable fallback (build-windows-portable).
#
#   QV_QT_MINGW    a Qt 6.4 built for x86_64-w64-mingw32 (unpacked folder).
#                  Unset: that Qt is built from source once, into
#                  ~/.cache/quorvane/qt-6.4.2-x86_64-w64-mingw32: qtbase from
#                  Debian's qt6-base source package, the add-ons qtserialport
#                  and qtsvg from QV_QT_SOURCES (a folder holding
#                  qtserialport-6.4.2.tar.xz and qtsvg-6.4.2.tar.xz).
#   QV_WINEPREFIX  the Wine prefix of the tests (default build-windows/wine),
#                  made without any question asked.
#   QV_JOBS        parallel build and test jobs (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-windows
jobs=${QV_JOBS:-$(nproc)}

# How long each step took, shown at the end.
steps=()
step_start=$(date +%s)
step() {
  local now
  now=$(date +%s)
  steps+=("$(printf '  %-34s %5d s' "$1" $((now - step_start)))")
  step_start=$now
}
show_steps() {
  [ "${#steps[@]}" -gt 0 ] || return 0
  echo "Steps:"
  printf '%s\n' "${steps[@]}"
}

# What the host needs besides the Linux build's packages (the host Qt tools
# moc, rcc and uic come from those).
bash scripts/deps.sh windows
step "packages"

# The same Qt as the one this team uses, built from source when none is given.
build_qt() {
  local prefix=$1 src=$HOME/.cache/quorvane/qt-sources
  : "${QV_QT_SOURCES:?set QV_QT_SOURCES to the folder with qtserialport-6.4.2.tar.xz and qtsvg-6.4.2.tar.xz}"
  mkdir -p "$src"
  if [ ! -d "$src/qtbase-everywhere-src-6.4.2" ]; then
    # Debian's source package, fetched through an apt set-up of its own (its
    # own source list, package lists and cache), so that the machine's apt
    # sources stay as they are. It is fetched aside and moved in whole.
    local apt=$src/apt fetch=$src/fetch
    rm -rf "$fetch"
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$fetch"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
      "http://deb.debian.org/debian bookworm main" >"$apt/sources.list"
    local own=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
               -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache")
    apt-get "${own[@]}" update -qq
    (cd "$fetch" && { apt-get "${own[@]}" source -qq qt6-base=6.4.2+dfsg-10 ||
                      apt-get "${own[@]}" source -qq qt6-base; })
    local unpacked
    unpacked=$(find "$fetch" -maxdepth 1 -type d -name 'qt6-base-6.4.2*' | head -n 1)
    mv "$unpacked" "$src/qtbase-everywhere-src-6.4.2"
    rm -rf "$fetch"
  fi
  for module in qtserialport qtsvg; do
    [ -d "$src/$module-everywhere-src-6.4.2" ] || [ -d "$src/$module-6.4.2" ] ||
      tar -xJf "$QV_QT_SOURCES/$module-6.4.2.tar.xz" -C "$src"
  done
  local common=(-G Ninja -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
                -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF)
  local toolchain=$src/mingw.cmake
  cat >"$toolchain" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
  cmake -S "$src/qtbase-everywhere-src-6.4.2" -B "$src/build-qtbase" "${common[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_vulkan=OFF -DINPUT_openssl=no \
    -DFEATURE_system_zlib=OFF -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON -DINPUT_opengl=desktop
  cmake --build "$src/build-qtbase" -j "$jobs"
  cmake --install "$src/build-qtbase"
  for module in qtserialport qtsvg; do
    local dir
    dir=$(find "$src" -maxdepth 1 -type d -name "$module-*6.4.2" | head -n 1)
    "$prefix/bin/qt-cmake" -S "$dir" -B "$src/build-$module" "${common[@]}"
    cmake --build "$src/build-$module" -j "$jobs"
    cmake --install "$src/build-$module"
  done
}

if [ -z "${QV_QT_MINGW:-}" ]; then
  QV_QT_MINGW=$HOME/.cache/quorvane/qt-6.4.2-x86_64-w64-mingw32
  [ -f "$QV_QT_MINGW/lib/cmake/Qt6SerialPort/Qt6SerialPortConfig.cmake" ] || build_qt "$QV_QT_MINGW"
fi
export QV_QT_MINGW
export WINEPREFIX=${QV_WINEPREFIX:-$build/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

wine=/usr/lib/wine/wine64
pids=()
try=$(mktemp -d)
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  WINEPREFIX=$try/wine /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$try"
  show_steps
}
trap cleanup EXIT

# One private display for every window the tests show; Xvfb picks a free one.
start_xvfb() {
  local file
  file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset 3>"$file" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 200); do grep -q '^[0-9][0-9]*$' "$file" && break; sleep 0.1; done
  grep -q '^[0-9][0-9]*$' "$file" || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$file")"
  rm -f "$file"
}
start_xvfb

# The Wine prefixes, made while the build starts, with no dialog (no Mono or
# Gecko to offer): the tests' prefix once, and a fresh one for the zip's
# check, a copy of a newly made prefix where there is one to copy. The tests'
# prefix is made aside and moved in whole, under the lock that the emulator
# takes before it would make one itself; the fresh one under a lock of its own.
#
# Then one Wine session is kept up for the build's programs and the tests,
# started before the lock lets any of them run: a program that starts the
# session starts Wine's own services too, and they would hold its output
# open (keeping a build step or a test running, in Ninja's or CTest's eyes)
# until the session ends. The session's first program waits on its input
# until the script ends.
make_prefix() {
  WINEPREFIX=$1 "$wine" wineboot -i >/dev/null 2>&1
  WINEPREFIX=$1 /usr/lib/wine/wineserver -w
}
# Scalable faces under the names of those Windows shows its bitmap faces in
# (Microsoft Sans Serif, Lucida Console), which Wine lacks: free faces
# renamed, in each prefix's Fonts folder, where Wine finds them at start.
mkdir -p "$build"
/usr/bin/python3 tests/window/named_fonts.py "$build/fonts"
install_fonts() {
  mkdir -p "$1/drive_c/windows/Fonts"
  cp "$build/fonts/"*.ttf "$1/drive_c/windows/Fonts/"
}
mkdir -p "$(dirname "$WINEPREFIX")"
keeper=$try/keeper
mkfifo "$keeper"
exec 9>"$WINEPREFIX.lock" 7>"$try/prefix.lock"
flock 9
flock 7
(
  if [ ! -d "$WINEPREFIX/dosdevices" ]; then
    rm -rf "$WINEPREFIX.new"
    make_prefix "$WINEPREFIX.new"
    cp -a "$WINEPREFIX.new" "$try/wine"
    exec 7>&-
    rm -rf "$WINEPREFIX"
    mv "$WINEPREFIX.new" "$WINEPREFIX"
  fi
  install_fonts "$WINEPREFIX"
  # (Without the locks: the services inherit what the session's programs hold.)
  "$wine" cmd <"$keeper" >/dev/null 2>&1 7>&- 9>&- &
  session=$!
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1 7>&- 9>&-
  exec 9>&-
  [ -d "$try/wine" ] || make_prefix "$try/wine"
  install_fonts "$try/wine"
  exec 7>&-
  wait "$session"
) &
pids+=($!)
exec 9>&- 7>&- 8<>"$keeper"

# Shared precompiled headers, as in the Linux build; -O2, as Qt's own release
# build is; the tests' own files compile with light optimisation.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DQV_QT_MINGW="$QV_QT_MINGW" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DQV_PCH=ON -DQV_WERROR=ON -DQV_BUILD_BENCH=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/cmake/wine_run.sh"
step "configure"

cmake --build "$build" -j "$jobs"
step "cross-build"

# The portable folder: the program, its language file, the DLLs it loads and
# the plugins Qt needs, found by following every DLL's imports.
version=$(bash scripts/version.sh)
name=quorvane-$version-windows-x64
dist=$build/$name
rm -rf "$dist" "$build/$name.zip"
mkdir -p "$dist/IAu" "$dist/platforms" "$dist/styles" "$dist/imageformats"
cp "$build/quorvane.exe" app/qt.conf "$dist/"
cp "$build/IAu/QXLang.IAU" "$dist/IAu/"
plugins=$QV_QT_MINGW/plugins
cp "$plugins/platforms/qwindows.dll" "$dist/platforms/"
cp "$plugins/styles/qwindowsvistastyle.dll" "$dist/styles/"
cp "$plugins/imageformats/qico.dll" "$dist/imageformats/"
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
search=("$QV_QT_MINGW/bin" "$gcc_dir" /usr/x86_64-w64-mingw32/lib)
queue=("$dist/quorvane.exe" "$dist"/*/*.dll)
while [ "${#queue[@]}" -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
    [ -e "$dist/$dll" ] && continue
    for dir in "${search[@]}"; do
      if [ -e "$dir/$dll" ]; then
        cp "$dir/$dll" "$dist/"
        queue+=("$dist/$dll")
        break
      fi
    done  # not found: a DLL of Windows itself
  done
done
(cd "$build" && cmake -E tar cf "$name.zip" --format=zip "$name")
step "zip"

# The zip as a user gets it: unpacked into an empty folder, on the fresh Wine
# prefix, with no Qt or MinGW folder on Wine's path.
flock "$try/prefix.lock" true
(cd "$try" && cmake -E tar xf "$build/$name.zip")
(
  export WINEPREFIX=$try/wine
  unset WINEPATH QT_PLUGIN_PATH
  bash tests/window/real_window.sh "$try/$name/quorvane.exe" "$wine"
  bash tests/window/own_plugins.sh "$try/$name/quorvane.exe" "$wine"
  # The tab keys and the red light's tool tip, as on Linux (Wine has no
  # AT-SPI bridge to read the rest over).
  bash tests/window/accessible_window.sh "$try/$name/quorvane.exe" "$wine"
  /usr/lib/wine/wineserver -k 2>/dev/null || true
)
echo "Written: $build/$name.zip"
step "zip's check"

# The whole suite under Wine. Its tests spend most of their time waiting
# (on Wine, on windows, on the loopback), so twice as many run as there are
# processors.
status=0
(cd "$build" && ctest --output-on-failure -j "$((jobs < 2 ? 4 : 2 * jobs))") || status=$?
step "tests under Wine"

# The socket component on its portable fallback (QV_PORTABLE_NET: Qt's own
# ways, without the peer-end watch that leans on Qt's internals): its
# libraries built on their own, the socket component's tests linked from the
# objects of the build above and run once under Wine.
portable=$root/build-windows-portable
net_tests=(tst_socket tst_socket_array tst_event_pacer)
cmake -S . -B "$portable" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DQV_QT_MINGW="$QV_QT_MINGW" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DQV_PCH=ON -DQV_WERROR=ON -DQV_BUILD_BENCH=OFF -DQV_PORTABLE_NET=ON -DQV_TEST_OBJECTS_FROM="$build" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/cmake/wine_run.sh" >/dev/null
cmake --build "$portable" -j "$jobs" --target "${net_tests[@]}"
(cd "$portable" && ctest --output-on-failure -j "$jobs" -R "^($(IFS='|'; echo "${net_tests[*]}"))(\\..*)?\$") ||
  status=$?
step "portable socket tests under Wine"
exit "$status"
