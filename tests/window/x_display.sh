# What the window tests share, sourced by them: a temp folder (`work`), the
# processes they start (`pids`, stopped at the end with their children, the
# folder removed: stop_started, the exit trap; a script with more to undo
# traps a clean-up of its own that calls it), a private Xvfb display and the
# wait for a window. The sourcing script has `fail`.

work=$(mktemp -d)
pids=()
stop_started() {
  # A session bus ends the AT-SPI bus launcher it started, which takes its
  # own bus and registry along.
  for p in "${pids[@]}"; do
    for child in $(pgrep -P "$p" 2>/dev/null || true); do kill "$child" 2>/dev/null || true; done
    kill "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_started EXIT

# Starts Xvfb at 96 dpi on a display it picks itself (it writes the number
# once it is ready) and exports DISPLAY; the screen's size is its argument,
# default 1280x1024x24. -noreset: else the server resets
# when its last client leaves, and a program that connects during that reset
# fails with "could not connect to display".
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -dpi 96 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 200); do grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break; sleep 0.1; done
  grep -q '^[0-9][0-9]*$' "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
  xwininfo -root >/dev/null 2>&1 || fail "Xvfb did not start"
}

# Waits for a shown window whose name matches, up to 20 s or the tenths of a
# second given second; prints its id.
wait_window() {
  local pattern=$1
  for _ in $(seq 1 "${2:-200}"); do
    local id
    id=$(xdotool search --name "$pattern" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
