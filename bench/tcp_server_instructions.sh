#!/bin/bash
# Instructions per round trip at 10 clients in request/response, counted by
# callgrind: far steadier than CPU seconds on a shared machine. The program's
# server tab, the bare Qt server and a plain Qt window's server run in
# bench_tcp_server under callgrind, each measured span dumped on its own; the
# minimal epoll server runs under callgrind by itself. Each figure is the
# difference between a run of 3n round trips and one of n, divided by 2n, so
# that what a run costs once (a log that is not yet a screenful, the first
# layouts) is not counted.
#
# Under callgrind the servers run some fifty times slower while the window
# still paints at its frame rate, so the program's painting weighs far more
# per round trip than at full speed: its figure is given with and without the
# painting (the backing store's flushes, and the threads beside the event loop:
# Qt's paint pool, the X connection's reader). What else runs so many times a
# second (timers, paints asked for) weighs more as well, and the program's
# figure varies by some thousands of instructions from run to run: compare
# medians of a few runs. The plain window's log lays out each line as it is
# given, at any speed. The event pacer's budget is time, too: the bench makes
# it as much longer, so that events run at once as they do at full speed.
#
# Run by hand, with an X server in DISPLAY and valgrind installed:
#   QV_LOADGEN_CPU=13 taskset -c 12 bench/tcp_server_instructions.sh build-test [n]
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [ROUND_TRIPS]}
short=${2:-2000}
long=$((short * 3))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# "who round-trips instructions painting" for each measured span, in order.
QV_ROUND_TRIPS=$short,$long QT_QPA_PLATFORM=xcb \
    valgrind --tool=callgrind --callgrind-out-file="$out/cg.%p" \
    "$build/bench/bench_tcp_server" 10 3600 2 >"$out/log" 2>"$out/err"
for dump in $(ls "$out"/cg.*.* | sort -t. -k3 -n); do
    trigger=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
    [ -n "$trigger" ] || continue
    total=$(sed -n 's/^summary: //p' "$dump")
    paint=$(callgrind_annotate --threshold=100 --inclusive=yes "$dump" 2>/dev/null | awk '
        $1 ~ /^[0-9,]+$/ && $0 !~ /=>/ {
            key = ""
            if (index($0, "QWidgetPrivate::syncBackingStore()")) key = "flush"
            else if (index($0, "pthread_create.c:start_thread")) key = "threads"
            if (key != "" && !(key in seen)) { seen[key] = 1; gsub(",", "", $1); sum += $1 }
        }
        END { print sum + 0 }')
    echo "${trigger%% *} ${trigger##*rt=} $total ${paint:-0}"
done >"$out/spans"

# The epoll server: "epoll round-trips instructions 0" for a run of n round trips.
epollRun() {
    local n=$1 dump=$2
    coproc server { exec valgrind --tool=callgrind --callgrind-out-file="$dump" \
        "$build/bench/epoll_echo" 'OK\r' 2>/dev/null; }
    local word port
    read -r word port <&"${server[0]}"
    local loadgen=("$build/bench/load_generator")
    if [ -n "${QV_LOADGEN_CPU:-}" ]; then loadgen=(taskset -c "$QV_LOADGEN_CPU" "${loadgen[@]}"); fi
    local rt
    rt=$("${loadgen[@]}" "$port" 10 16 'OK\r' 3600 "$n" | sed -n 's/^done rt=\([0-9]*\).*/\1/p')
    local pid=$server_PID input=${server[1]}
    eval "exec $input>&-" # the server ends when its input closes
    wait "$pid" || true
    echo "epoll $rt $(sed -n 's/^summary: //p' "$dump") 0"
}
epollRun "$short" "$out/epoll.short" >>"$out/spans"
epollRun "$long" "$out/epoll.long" >>"$out/spans"

# The first span of each kind is the short run, the second the long one.
awk '{
    if (!($1 in rt)) { order[++kinds] = $1; rt[$1] = $2; ir[$1] = $3; paint[$1] = $4; next }
    drt = $2 - rt[$1]; dir = $3 - ir[$1]; dpaint = $4 - paint[$1]
    printf "%-8s %7d round trips  %8.0f instructions/rt, %8.0f without painting\n",
        $1, drt, dir / drt, (dir - dpaint) / drt
}' "$out/spans"
