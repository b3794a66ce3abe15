#!/usr/bin/env bash
# Checks the Windows program as shipped: its manifest (Windows 10 and 11,
# per-monitor DPI awareness v2, long paths), the qt.conf beside it, and that
# it loads its plugins from its own folder only, also when the user's
# environment (the Wine prefix's HKCU\Environment, which Wine hands to every
# program) names another plugin folder in QT_PLUGIN_PATH and
# QT_QPA_PLATFORM_PLUGIN_PATH. Needs DISPLAY and WINEPREFIX.
# own_plugins.sh <program.exe> <wine>
set -euo pipefail
program=$1
wine=$2
folder=$(dirname "$program")
work=$(mktemp -d)
app=""
cleanup() {
  [ -z "$app" ] || kill "$app" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
windows_path() { echo "Z:${1//\//\\}"; }

for part in '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' '>PerMonitorV2<' '>true/pm<' \
            '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true<'; do
  grep -aqF "$part" "$program" || fail "the manifest lacks $part"
done
grep -q '^Plugins = \.$' "$folder/qt.conf" || fail "no qt.conf naming the program folder"

# A foreign plugin folder, as another Qt program's installer may leave it.
mkdir -p "$work/foreign/platforms" "$work/foreign/styles"
cp "$folder/platforms/qwindows.dll" "$work/foreign/platforms/"
cp "$folder/styles/qwindowsvistastyle.dll" "$work/foreign/styles/"
"$wine" reg add 'HKCU\Environment' /v QT_PLUGIN_PATH /t REG_SZ \
  /d "$(windows_path "$work/foreign")" /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM_PLUGIN_PATH /t REG_SZ \
  /d "$(windows_path "$work/foreign/platforms")" /f >/dev/null 2>&1
# The variables reach a program started afterwards.
seen=$("$wine" cmd /c echo %QT_QPA_PLATFORM_PLUGIN_PATH% 2>/dev/null | tr -d '\r')
[ "$seen" = "$(windows_path "$work/foreign/platforms")" ] || fail "the prefix's environment did not reach the program ($seen)"

WINEDEBUG=+loaddll "$wine" "$program" >"$work/run.log" 2>&1 &
app=$!
shown=""
for _ in $(seq 1 200); do
  shown=$(xdotool search --name 'v\.[0-9]' 2>/dev/null | head -n 1 || true)
  [ -n "$shown" ] && break
  sleep 0.1
done
[ -n "$shown" ] || fail "no window: $(tail -5 "$work/run.log")"
kill "$app"
wait "$app" 2>/dev/null || true
app=""
"$wine" reg delete 'HKCU\Environment' /v QT_PLUGIN_PATH /f >/dev/null 2>&1 || true
"$wine" reg delete 'HKCU\Environment' /v QT_QPA_PLATFORM_PLUGIN_PATH /f >/dev/null 2>&1 || true

loaded=$(grep -a 'Loaded' "$work/run.log" | grep -ai -E 'qwindows|qwindowsvistastyle' || true)
echo "plugins loaded:"
echo "$loaded"
grep -aqi 'foreign' <<<"$loaded" && fail "a plugin came from the foreign folder"
grep -aqi 'platforms\\\\qwindows.dll' <<<"$loaded" || fail "the platform plugin did not load"
echo "own plugins only"
