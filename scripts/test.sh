#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the
# format and layer checks; the CTest suite (unit, integration and the
# real-window test under Xvfb) with warnings failing the build; the same
# suite once more under ASan and UBSan in its own build folder, which also
# builds the fuzz targets; then a bounded run of each fuzz target, and the
# net tests on the socket component's portable fallback. A suite runs while
# the next build compiles.
#
# Usage: scripts/test.sh [--quick]
#   --quick  the edit loop: the checks, the normal build and its suite only
#            (CI runs the whole command).
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
bash scripts/deps.sh test

# One house style: fail on any tracked source that clang-format would change.
# The style is clang-format 14's; a newer one (Ubuntu 24.04's) lays out some
# lines otherwise.
format=$(command -v clang-format-14 || command -v clang-format)
git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --dry-run -Werror
# No layer includes a header of a layer above it.
bash scripts/check_layers.sh
echo "test.sh: packages and checks done at $SECONDS s"

jobs=$(nproc)
# ccache where it is installed (QV_CCACHE=off: without). With the shared
# precompiled headers it hashes their own definitions, and needs
# -fpch-preprocess from GCC when it preprocesses, and headers without a time
# stamp from clang.
launch=()
gcc_flags=""
clang_flags=""
if [ "${QV_CCACHE:-on}" != off ] && command -v ccache >/dev/null; then
  launch=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  gcc_flags="-fpch-preprocess"
  clang_flags="-Xclang -fno-pch-timestamp"
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi

# A step that mostly waits (a suite) runs beside the next build: each runs
# in the background with its output kept, shown when it has ended.
logs=$(mktemp -d)
declare -A pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$logs"
}
trap stop EXIT
# Each step says when it ran, in seconds from the start of the command.
start() {
  local name=$1
  shift
  echo "$SECONDS" >"$logs/$name.start"
  ( status=0
    "$@" || status=$?
    echo "$SECONDS" >"$logs/$name.end"
    exit "$status" ) >"$logs/$name" 2>&1 &
  pids[$name]=$!
}
finish() {
  local name=$1 status=0
  wait "${pids[$name]}" || status=$?
  unset "pids[$name]"
  cat "$logs/$name"
  echo "test.sh: $name ran from $(cat "$logs/$name.start") s to $(cat "$logs/$name.end" 2>/dev/null || echo "?") s"
  [ "$status" = 0 ] || echo "test.sh: $name failed" >&2
  return "$status"
}
# A step in the foreground, timed alike.
step() {
  local name=$1 from=$SECONDS
  shift
  "$@"
  echo "test.sh: $name ran from $from s to $SECONDS s"
}
suite() { cd "$1" && ctest --output-on-failure -j "$jobs"; }

# Line tables (-g1) are enough for a backtrace, and build a quarter faster than -g.
step configure-test cmake -S . -B build-test -G Ninja "${launch[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$gcc_flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DQV_WERROR=ON
if [ "$quick" = 0 ]; then
  # The sanitizer build is configured beside the normal build's compiling (it
  # reads the list of test objects the normal build's configuring wrote).
  # The suite under the sanitizers: a report fails the test that made it. The
  # program's code is built instrumented by clang (a fifth less CPU time than GCC
  # here), each library as one file (a unity build: the normal build has
  # compiled each file alone); the test code is linked from the normal build's
  # objects (QV_TEST_OBJECTS_FROM in cmake/QvTargets.cmake), compiled by GCC
  # against the same libstdc++. The fuzz targets are linked against the same
  # instrumented libraries (QV_FUZZ).
  start configure-asan env CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja "${launch[@]}" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$clang_flags" -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 -DQV_WERROR=ON -DQV_SANITIZE=ON -DQV_FUZZ=ON \
    -DQV_BUILD_BENCH=OFF -DQV_TEST_OBJECTS_FROM="$PWD/build-test"
  start configure-portable cmake -S . -B build-portable -G Ninja "${launch[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$gcc_flags" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DQV_WERROR=ON -DQV_PORTABLE_NET=ON \
    -DQV_BUILD_BENCH=OFF -DQV_TEST_OBJECTS_FROM="$PWD/build-test"
fi
step build-test cmake --build build-test -j "$jobs"
if [ "$quick" = 1 ]; then
  suite build-test
  exit 0
fi
finish configure-asan
finish configure-portable

start suite-test suite build-test
start build-asan cmake --build build-asan -j "$jobs"
finish suite-test
finish build-asan

# The fuzz targets run beside the sanitizer suite, and so does the socket
# component's portable fallback (QV_PORTABLE_NET: Qt's own ways, as on a
# system without a layer file of its own): its libraries are built on their
# own, the net tests linked from the normal build's objects and run once.
portable() {
  cmake --build build-portable -j "$jobs" --target "${net_tests[@]}" &&
    (cd build-portable && ctest --output-on-failure -j "$jobs" -R "^($(IFS='|'; echo "${net_tests[*]}"))\$")
}
net_tests=(tst_socket tst_socket_array tst_event_pacer tst_client_tab tst_server_tab)
start suite-asan suite build-asan
start fuzz bash scripts/fuzz.sh build-asan "${QV_FUZZ_SECONDS:-8}"
start portable portable
finish suite-asan
finish fuzz
finish portable
echo "test.sh: all done at $SECONDS s"
