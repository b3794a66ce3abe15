#!/usr/bin/env bash
# The socket component under Wine with many quiet clients: socket_echo.exe (a
# Windows build of bench/socket_echo.cpp) serves 10 busy clients in
# request/response and N quiet ones held beside them (load_generator), against
# the epoll server and the Linux build of socket_echo in the same round. The
# CPU per round trip counts the Windows program's process and the wineserver
# (where Wine does much of a socket's work), read from /proc at the start and
# the end of the measuring.
#
# Usage: bench/wine_quiet_clients.sh WINDOWS_BUILD LINUX_BUILD [N,N,... [SECONDS [ROUNDS]]]
#   (defaults 0,1000,5000 5 3). QV_QT_MINGW names the Qt for Windows
#   (scripts/qt_mingw.sh); QV_SERVER_CPU and QV_LOADGEN_CPU pin the server (with
#   Wine's own processes) and the load generator (defaults 12 and 13). Wine runs
#   in a prefix of its own (WINEPREFIX, default ~/.cache/quorvane/wine-bench), so
#   that its wineserver starts pinned with the program. Raise the open-file
#   limit for thousands of clients: ulimit -n 20000.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
windows=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
IFS=',' read -r -a counts <<<"${3:-0,1000,5000}"
seconds=${4:-5}
rounds=${5:-3}
: "${QV_QT_MINGW:?set QV_QT_MINGW (scripts/qt_mingw.sh)}"
export QV_QT_MINGW WINEPREFIX=${WINEPREFIX:-$HOME/.cache/quorvane/wine-bench}
server_cpu=${QV_SERVER_CPU:-12}
loadgen_cpu=${QV_LOADGEN_CPU:-13}
work=$(mktemp -d)
server=""
# The processes below `$1`, deepest first.
below() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    below "$child"
    echo "$child"
  done
}
# Ends the server and everything it started (under Wine: the Windows program).
stop_server() {
  if [ -n "$server" ]; then
    local pids
    pids=$(below "$server")
    kill $pids "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
  fi
}
# The prefix's wineserver goes at the end too.
end_wine() {
  local wineserver=${QV_WINESERVER:-/usr/lib/wine/wineserver64}
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
  [ -n "$wineserver" ] && "$wineserver" -k 2>/dev/null || true
}
trap 'stop_server; end_wine; rm -rf "$work"' EXIT

# The server's process and all below it, and with "wine" the wineserver of
# our prefix: found once the server has told its port, before the measuring.
server_pids() {
  echo "$server"
  below "$server"
  if [ "${1:-}" = wine ]; then
    local pid
    for pid in $(pgrep -x wineserver64 || true) $(pgrep -x wineserver || true); do
      { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" &&
        echo "$pid"
    done
  fi
}

# CPU ticks (user and system) of the processes $pids.
ticks() {
  local total=0 pid stat
  for pid in $pids; do
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    stat=${stat##*) }
    read -r -a f <<<"$stat"
    total=$((total + f[11] + f[12]))
  done
  echo "$total"
}

# Starts a server pinned, and waits for its port.
start_server() {
  : >"$work/out"
  taskset -c "$server_cpu" "$@" >"$work/out" 2>/dev/null &
  server=$!
  for _ in $(seq 600); do
    port=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$work/out" | head -1)
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "no port from $*" >&2
  return 1
}

# One measure: CPU us per round trip and round trips a second of the server
# (with $2 "wine": and of its wineserver), with $1 quiet clients.
measure() {
  local quiet=$1 t0 t1 line rt ms
  pids=$(server_pids "${2:-}")
  : >"$work/load"
  taskset -c "$loadgen_cpu" "$linux/bench/load_generator" "$port" 10 16 'OK\r' "$seconds" 0 "$quiet" \
    >"$work/load" &
  local load=$!
  while ! grep -q '^connected' "$work/load" 2>/dev/null; do
    kill -0 "$load" 2>/dev/null || break
    sleep 0.05
  done
  t0=$(ticks)
  wait "$load" || true
  t1=$(ticks)
  line=$(grep '^done' "$work/load" || echo "done rt=0 ms=1")
  rt=$(sed -n 's/.*rt=\([0-9]*\).*/\1/p' <<<"$line")
  ms=$(sed -n 's/.*ms=\([0-9]*\).*/\1/p' <<<"$line")
  local hz
  hz=$(getconf CLK_TCK)
  awk -v t="$((t1 - t0))" -v hz="$hz" -v rt="$rt" -v ms="$ms" -v line="$line" \
    'BEGIN { if (rt == 0) rt = 1; printf "%.1f %.0f %s\n", t * 1e6 / hz / rt, rt * 1000 / ms, line }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The prefix, made once, outside the measuring.
bash "$root/cmake/wine_run.sh" "$windows/socket_echo.exe" --version >/dev/null 2>&1 &
server=$!
sleep 20
stop_server

for n in "${counts[@]}"; do
  : >"$work/wine" && : >"$work/native" && : >"$work/epoll"
  for r in $(seq "$rounds"); do
    start_server bash "$root/cmake/wine_run.sh" "$windows/socket_echo.exe"
    wine=$(measure "$n" wine)
    stop_server
    start_server "$linux/bench/socket_echo"
    native=$(measure "$n")
    stop_server
    start_server "$linux/bench/epoll_echo" 'OK\r'
    epoll=$(measure "$n")
    stop_server
    echo "N quiet $n round $r: under Wine $wine | Linux build $native | epoll $epoll"
    echo "$wine" >>"$work/wine"
    echo "$native" >>"$work/native"
    echo "$epoll" >>"$work/epoll"
  done
  printf '%d quiet, medians of %d rounds: CPU per round trip under Wine %s us (%s rt/s), Linux build %s us (%s rt/s), epoll %s us (%s rt/s)\n' \
    "$n" "$rounds" "$(cut -d' ' -f1 "$work/wine" | median)" "$(cut -d' ' -f2 "$work/wine" | median)" \
    "$(cut -d' ' -f1 "$work/native" | median)" "$(cut -d' ' -f2 "$work/native" | median)" \
    "$(cut -d' ' -f1 "$work/epoll" | median)" "$(cut -d' ' -f2 "$work/epoll" | median)"
done
