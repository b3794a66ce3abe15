#!/usr/bin/env bash
# The built program on a private Xvfb display at 96 dpi, used as a keyboard
# user, a mouse user and (on Linux) a screen reader use it:
#  1. Ctrl+Tab from the command box shows the client tab, as a click on that
#     tab shows it, and Ctrl+Shift+Tab goes back;
#  2. no tool tip comes up over the red light while it is hidden;
#  3. after a refused connect (a 127.0.0.1 port that nobody listens on) a
#     pointer resting on the red light brings up a tool tip window beside it;
#  4. on Linux, over a private D-Bus session and AT-SPI bus: the client tab
#     shows, the red light says why, no text object is without a name, the
#     lights read as labels, and the combo boxes, their texts, the logs and
#     the counters carry the names a reader hears.
# accessible_window.sh <program> [runner...]: with a runner (Wine for the
# Windows program) the program runs through it on Qt's windows platform, and
# the bus is left out: Wine has no AT-SPI bridge.
set -euo pipefail
program=$1
runner=("${@:2}")
here=$(cd "$(dirname "$0")" && pwd)
tree=("/usr/bin/python3" "$here/atspi_tree.py")
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$here/x_display.sh"
start_xvfb

unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
if [ "${#runner[@]}" -gt 0 ]; then
  export QT_QPA_PLATFORM=windows
  bus() { :; }
else
  # A session bus of this test's own; the AT-SPI bus it starts on demand
  # lies in this test's runtime folder.
  export XDG_RUNTIME_DIR=$work/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/bus.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 200); do grep -q '^unix:' "$work/bus" 2>/dev/null && break; sleep 0.1; done
  grep -q '^unix:' "$work/bus" || fail "no session bus: $(cat "$work/bus.log")"
  export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
  # The AT-SPI registry, up before the program looks for it.
  "${tree[@]}" registry
  export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  bus() { "${tree[@]}" "$@"; }
fi

"${runner[@]}" "$program" >"$work/run.log" 2>&1 &
app=$!
pids+=($app)
id=$(wait_window 'v\.2025\.0') || fail "no window titled ... v.2025.0"
bus app quorvane
geometry=$(xwininfo -id "$id")
origin_x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
origin_y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")

# The centre of a control on a tab (or in a frame at frame_left, frame_top
# on the tab), from its design position in twips: the tab control lies at
# 120, 180 in the window; 15 twips a pixel.
centre() {
  local left=$1 top=$2 width=$3 height=$4 frame_left=${5:-0} frame_top=${6:-0}
  echo $((origin_x + (120 + frame_left + left + width / 2) / 15)) \
       $((origin_y + (180 + frame_top + top + height / 2) / 15))
}
click() { xdotool mousemove "$1" "$2" click 1; }
# The tool tip windows on screen, one id a line: the program's windows that
# are shown above every other (override-redirect) and named as the program,
# as Qt's tool tips are on X11 and under Wine.
tool_tips() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x[0-9a-f]+ "quorvane":/ {print $1}'); do
    [ "$((w))" = "$((id))" ] && continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$w"
  done
}
# An image of the tab strip (the tab control's top 25 pixels) into $1, the
# pointer kept off it so that no tab is drawn hovered.
strip() {
  xdotool mousemove $((origin_x + 680)) $((origin_y + 515))
  import -window root -crop "669x25+$((origin_x + 8))+$((origin_y + 12))" "$1"
}
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
# Waits until the tab strip looks as image $1.
wait_strip() {
  for _ in $(seq 1 100); do
    strip "$work/now.png"
    same "$1" "$work/now.png" && return 0
    sleep 0.1
  done
  return 1
}
# Keeps in $1 the tab strip once it looks the same in two looks running and
# other than image $2.
settled_strip() {
  strip "$1"
  for _ in $(seq 1 100); do
    sleep 0.1
    strip "$work/now.png"
    same "$1" "$work/now.png" && ! same "$1" "$2" && return 0
    cp "$work/now.png" "$1"
  done
  return 1
}

# 1. The tab strip as a click on each tab leaves it, the focus then put in
# the box at the top right (txtIPEnviar, txtComando: both lie there), off
# the strip (some styles draw the focus on the current tab).
read -r box_x box_y < <(centre 6120 1440 3555 300)
strip "$work/start.png"
click $((origin_x + 342)) $((origin_y + 24))
click "$box_x" "$box_y"
settled_strip "$work/tab1.png" "$work/start.png" || fail "a click on the client tab changed nothing"
click $((origin_x + 119)) $((origin_y + 24))
click "$box_x" "$box_y"
settled_strip "$work/tab0.png" "$work/tab1.png" || fail "a click on the serial tab changed nothing"
# Ctrl+Tab from the command box shows the client tab as the click did.
xdotool type --delay 20 "AT"
xdotool key ctrl+Tab
wait_strip "$work/tab1.png" || fail "Ctrl+Tab from the command box did not show the client tab"
# Ctrl+Shift+Tab goes back (X11 and Windows name that key each their own
# way), and Ctrl+Tab on again.
xdotool key ctrl+shift+Tab
wait_strip "$work/tab0.png" || fail "Ctrl+Shift+Tab did not go back to the serial tab"
xdotool key ctrl+Tab
wait_strip "$work/tab1.png" || fail "Ctrl+Tab did not show the client tab again"
# The client tab's page shows (its connect button), the serial tab's does not.
bus showing "push button" "Connect"
bus hidden "push button" "Open"
echo "Ctrl+Tab from the command box: the client tab is shown"

# 2. The pointer rests where the red light (shpError, in Frame3) is hidden:
# Qt brings a tool tip up 700 ms after the pointer rests; none comes in 2 s.
read -r light_x light_y < <(centre 4860 750 495 375 300 420)
xdotool mousemove $((light_x - 2)) "$light_y"
xdotool mousemove "$light_x" "$light_y"
for _ in $(seq 1 20); do
  [ -z "$(tool_tips)" ] || fail "a tool tip over the hidden light"
  sleep 0.1
done
echo "hidden light: no tool tip"

# 3. A connect to a port of 127.0.0.1 that nobody listens on is refused.
port=$(/usr/bin/python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()')
read -r x y < <(centre 1230 795 1875 300 300 420)   # txtRemoteHost
xdotool mousemove "$x" "$y" click --repeat 3 1
xdotool type --delay 20 "127.0.0.1"
read -r x y < <(centre 1230 1260 735 300 300 420)   # txtRemotePort
xdotool mousemove "$x" "$y" click --repeat 3 1
xdotool type --delay 20 "$port"
read -r x y < <(centre 2430 180 1020 375 300 420)   # cmdIPConectar
click "$x" "$y"
bus light label "failed: connection refused by 127.0.0.1"
# A pointer that comes to rest on the light brings up its tool tip.
tip=""
for _ in $(seq 1 10); do
  xdotool mousemove $((light_x - 2)) "$light_y"
  xdotool mousemove "$light_x" "$light_y"
  for _ in $(seq 1 20); do
    tip=$(tool_tips | head -n 1)
    [ -n "$tip" ] && break 2
    sleep 0.1
  done
done
[ -n "$tip" ] || fail "no tool tip over the red light"
tip_geometry=$(xwininfo -id "$tip")
tip_x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$tip_geometry")
tip_y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$tip_geometry")
tip_w=$(awk '/^ *Width:/ {print $2}' <<<"$tip_geometry")
echo "tool tip window at $tip_x,$tip_y, ${tip_w} wide, pointer at $light_x,$light_y"
# Qt puts it just below and right of the pointer.
[ $((tip_x - light_x)) -ge -4 ] && [ $((tip_x - light_x)) -le 40 ] &&
  [ $((tip_y - light_y)) -ge -4 ] && [ $((tip_y - light_y)) -le 40 ] ||
  fail "the tool tip is not beside the light"
# Long enough for "Connection refused by 127.0.0.1:<port>".
[ "$tip_w" -ge 120 ] || fail "the tool tip is only $tip_w pixels wide"

# 4. The whole tree over the bus.
bus check

if grep -q 'Sanitizer\|runtime error' "$work/run.log"; then
  cat "$work/run.log" >&2
  fail "sanitizer report"
fi
echo "PASS"
