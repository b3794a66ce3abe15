#!/usr/bin/env bash
# Pictures of the Windows program at 100, 150 and 200 % (96, 144 and 192 dpi,
# set as the Wine prefix's LogPixels) on a private Xvfb display, to look at
# how its faces scale: scale-100.png, scale-150.png and scale-200.png in
# <folder>. The prefix's LogPixels is set back to 96 at the end.
# scaled_screenshots.sh <program.exe> <wine> <folder>   (WINEPREFIX set)
set -euo pipefail
program=$1
wine=$2
out=$3
: "${WINEPREFIX:?set WINEPREFIX}"
mkdir -p "$out"
fail() { echo "$*" >&2; exit 1; }
# shellcheck source=tests/window/x_display.sh
source "$(dirname "$0")/x_display.sh"
cleanup() {
  stop_started
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb 2800x2400x24
for dpi in 96 144 192; do
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  "$wine" "$program" >"$work/run.log" 2>&1 &
  app=$!
  pids+=($app)
  id=$(wait_window 'v\.[0-9]' 300) || fail "no window at $dpi dpi"
  sleep 1  # the first paint after mapping
  import -window "$id" "$out/scale-$((dpi * 100 / 96)).png"
  echo "$dpi dpi: $(xwininfo -id "$id" | awk '/Width:|Height:/ {printf "%s ", $2}')"
  kill "$app"
  wait "$app" 2>/dev/null || true
done
