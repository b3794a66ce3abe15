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
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 2800x2400x24 -dpi 96 -nolisten tcp -noreset 3>"$work/display" \
  >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do grep -q '^[0-9][0-9]*$' "$work/display" && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
for dpi in 96 144 192; do
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  "$wine" "$program" >"$work/run.log" 2>&1 &
  app=$!
  pids+=($app)
  id=""
  for _ in $(seq 1 300); do
    id=$(xdotool search --name 'v\.[0-9]' 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' && break
    id=""
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window at $dpi dpi" >&2; exit 1; }
  sleep 1  # the first paint after mapping
  import -window "$id" "$out/scale-$((dpi * 100 / 96)).png"
  echo "$dpi dpi: $(xwininfo -id "$id" | awk '/Width:|Height:/ {printf "%s ", $2}')"
  kill "$app"
  wait "$app" 2>/dev/null || true
done
