#!/usr/bin/env bash
# Starts the built program on a private Xvfb display at 96 dpi and checks:
#  1. with the shipped language file it shows its title and a client area
#     of 690 x 525 pixels, without having loaded image format plugins;
#  2. with a broken language file it shows the message box and ends
#     without ever showing its main window;
#  3. (on Linux) without a display and without a platform chosen it, and
#     scripts/run.sh, say in one line that it needs a desktop session and
#     end with status 1.
# real_window.sh <program> [runner...]: with a runner (Wine for the Windows
# program), the program runs through it on Qt's windows platform, and the
# copy of step 2 takes the whole program folder (its DLLs and plugins).
set -euo pipefail
program=$1
runner=("${@:2}")
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$(dirname "$0")/x_display.sh"
start_xvfb
if [ "${#runner[@]}" -gt 0 ]; then export QT_QPA_PLATFORM=windows; else export QT_QPA_PLATFORM=xcb; fi
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR

# 1. The program as built, with the language file beside it.
"${runner[@]}" "$program" >"$work/run1.log" 2>&1 &
app=$!
pids+=($app)
id=$(wait_window 'v\.2025\.0') || fail "no window titled ... v.2025.0"
title=$(xdotool getwindowname "$id")
echo "title: $title"
[ "$title" = "Quorvane RS-232  v.2025.0" ] || fail "unexpected title '$title'"
geometry=$(xwininfo -id "$id")
width=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
height=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
echo "client area: ${width}x${height}"
[ "$width" = 690 ] && [ "$height" = 525 ] || fail "client area ${width}x${height}, want 690x525"
# With its window on screen, the program has loaded no image format plugin
# and no SVG library: they are not needed to show it.
if [ "${#runner[@]}" -eq 0 ]; then
  loaded=$(grep -o -E '/[^ ]*(/imageformats/|/iconengines/|libQt6Svg)[^ ]*' "/proc/$app/maps" | sort -u || true)
  [ -z "$loaded" ] || fail "loaded at start: $loaded"
fi
kill "$app"
wait "$app" 2>/dev/null || true

# 2. A copy of the program with a broken language file.
mkdir -p "$work/prog"
if [ "${#runner[@]}" -gt 0 ]; then
  cp -r "$(dirname "$program")/." "$work/prog/"
  rm -rf "$work/prog/IAu"
fi
mkdir -p "$work/prog/IAu"
cp "$program" "$work/prog/"
printf '2\n74\n44\n2\n' >"$work/prog/IAu/QXLang.IAU"   # 8-bit text: no byte-order mark
"${runner[@]}" "$work/prog/$(basename "$program")" >"$work/run2.log" 2>&1 &
app=$!
pids+=($app)
box=$(wait_window '^Quorvane RS-232$') || fail "no message box"
if xdotool search --name 'v\.2025\.0' >/dev/null 2>&1; then fail "main window shown"; fi
xdotool search --name '^RS-232$' >/dev/null 2>&1 && fail "main window shown"
timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
xdotool key Return
for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then fail "program still running after the box was closed"; fi
status=0
wait "$app" || status=$?
echo "broken file: box shown, program ended (status $status)"
# 3. Without a desktop session: one line, status 1, before Qt is asked.
if [ "${#runner[@]}" -eq 0 ] && [ "$(uname -s)" = Linux ]; then
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >"$work/run3.log" 2>&1 || status=$?
  [ "$status" = 1 ] || fail "without a display: status $status, want 1: $(cat "$work/run3.log")"
  [ "$(wc -l <"$work/run3.log")" = 1 ] && grep -q 'needs a desktop session' "$work/run3.log" ||
    fail "without a display: $(cat "$work/run3.log")"
  echo "without a display: $(cat "$work/run3.log")"
  # scripts/run.sh says so too, before it installs or builds anything.
  status=0
  (cd "$(dirname "$0")/../.." &&
    timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash scripts/run.sh) \
    >"$work/run4.log" 2>&1 || status=$?
  [ "$status" = 1 ] && [ "$(wc -l <"$work/run4.log")" = 1 ] &&
    grep -q '^run.sh: quorvane needs a desktop session' "$work/run4.log" ||
    fail "run.sh without a display: status $status: $(cat "$work/run4.log")"
fi
# A build under the sanitizers reports at the program's end.
if grep -q 'Sanitizer\|runtime error' "$work"/run*.log; then
  cat "$work"/run*.log >&2
  fail "sanitizer report"
fi
echo "PASS"
