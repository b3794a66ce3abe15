#!/usr/bin/env bash
# Makes docs/screenshot.png again: starts the built program on a private Xvfb
# display at 96 dpi and takes a picture of its window as it first appears.
# Usage: scripts/screenshot.sh [program] [picture]
#   program  default build/app/quorvane (as scripts/run.sh builds it)
#   picture  default docs/screenshot.png
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/app/quorvane}
picture=${2:-docs/screenshot.png}
[ -x "$program" ] || { echo "screenshot.sh: no program at $program (build it with scripts/run.sh)" >&2; exit 1; }

missing=()
for tool in Xvfb:xvfb xdotool:xdotool xwininfo:x11-utils import:imagemagick; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

fail() { echo "screenshot.sh: $*" >&2; exit 1; }
# shellcheck source=tests/window/x_display.sh
source tests/window/x_display.sh
start_xvfb
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
id=$(wait_window 'v\.[0-9]') || fail "the window did not appear: $(cat "$work/program.log")"
# The first frame is painted once the window is mapped; a moment more lets
# the tab strip and the frames settle before the picture is taken.
sleep 1
mkdir -p "$(dirname "$picture")"
import -window "$id" "$picture"
echo "screenshot.sh: wrote $picture"
