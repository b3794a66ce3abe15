#!/usr/bin/env bash
# Tests the release files in a folder (default dist/) the way a user installs
# each, scripts/release.sh having written them:
#  - the zip: at most 13 MB, no debug section left in any binary, each naming
#    its .debug file in the debug zip; unpacked into an empty folder it starts
#    on a fresh Wine prefix, its manifest and qt.conf kept and its plugins
#    taken from its own folder, and every plugin it carries is loaded there;
#  - the MSI, on another fresh prefix: installed silently, per user, with its
#    shortcut and its entry in the list of installed programs; the installed
#    program starts and shows its window, with its own plugins; the next version (built here from
#    the same folder) installs over it and leaves one entry; uninstalling
#    removes all it put there and leaves the user's capture file;
#  - the Debian package: lintian without an error, what it holds, its desktop
#    entry and AppStream description valid; extracted into a temporary root,
#    its program starts from there and shows its window; apt resolves its
#    dependencies.
#   tests/release/check.sh [dist folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(cd "${1:-$root/dist}" && pwd)
bash "$root/scripts/deps.sh" release
version=$(bash "$root/scripts/version.sh")
name=quorvane-$version-windows-x64
deb=$dist/quorvane_${version}_amd64.deb
work=$(mktemp -d)
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for prefix in "$work"/wine-*; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# One display for the windows started here (real_window.sh starts its own).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do grep -q '^[0-9]' "$work/display" 2>/dev/null && break; sleep 0.1; done
grep -q '^[0-9]' "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# A fresh Wine prefix, made while the package is checked; copied for the second.
(WINEPREFIX=$work/wine-zip "$wine" wineboot -i >/dev/null 2>&1
 WINEPREFIX=$work/wine-zip /usr/lib/wine/wineserver -w
 cp -a "$work/wine-zip" "$work/wine-msi") &
prefixes=$!

(cd "$dist" && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS do not match"
pass "SHA256SUMS"

# --- The Debian package ---
lintian_out=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -z "$lintian_out" ] || echo "$lintian_out"
! grep -q '^E:' <<<"$lintian_out" || fail "lintian reports errors"
pass "lintian: no error"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/quorvane ./usr/lib/quorvane/quorvane ./usr/lib/quorvane/IAu/QXLang.IAU \
            ./usr/share/applications/quorvane.desktop \
            ./usr/share/icons/hicolor/scalable/apps/quorvane.svg \
            ./usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/quorvane.png \
            ./usr/share/metainfo/org.quorvane.Quorvane.metainfo.xml \
            ./usr/share/man/man1/quorvane.1.gz ./usr/share/doc/quorvane/copyright; do
  grep -qxF "$path" <<<"$contents" || fail "the package holds no $path"
done
pass "dpkg-deb --contents: program, link, language file, desktop entry, icons, metainfo, man page"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "no dependencies read from the program"
tree=$work/deb
dpkg-deb -x "$deb" "$tree"
desktop-file-validate "$tree/usr/share/applications/quorvane.desktop"
appstreamcli validate --no-net "$tree/usr/share/metainfo/org.quorvane.Quorvane.metainfo.xml"
grep -q '<screenshot' "$tree/usr/share/metainfo/org.quorvane.Quorvane.metainfo.xml" &&
  grep -q '<content_rating' "$tree/usr/share/metainfo/org.quorvane.Quorvane.metainfo.xml" ||
  fail "the metainfo lacks its screenshot or content rating"
pass "desktop-file-validate, appstreamcli validate --no-net"
# The program as the package lays it out, started through its link in bin/.
bash "$root/tests/window/real_window.sh" "$tree/usr/bin/quorvane"
pass "the package's program starts from its extracted tree"
apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt cannot install $deb"; }
pass "apt-get install --simulate resolves"

# --- The zip ---
size=$(stat -c %s "$dist/$name.zip")
echo "zip: $size bytes"
[ "$size" -le $((13 * 1024 * 1024)) ] || fail "the zip is larger than 13 MB"
unzipped=$work/zip
mkdir -p "$unzipped" "$work/debug"
(cd "$unzipped" && cmake -E tar xf "$dist/$name.zip")
(cd "$work/debug" && cmake -E tar xf "$dist/$name-debug.zip")
program=$unzipped/$name
binaries=$(cd "$program" && find . -type f \( -iname '*.exe' -o -iname '*.dll' \) | sed 's|^\./||' | sort)
for binary in $binaries; do
  sections=$(x86_64-w64-mingw32-objdump -h "$program/$binary")
  ! grep -q ' \.debug_' <<<"$sections" || fail "$binary keeps debug sections"
  link=$(x86_64-w64-mingw32-objcopy --dump-section .gnu_debuglink=/dev/stdout "$program/$binary" 2>/dev/null |
         tr -d '\0' | head -c 200 || true)
  [ "${link%%.debug*}.debug" = "$(basename "$binary").debug" ] || fail "$binary names no debug file"
  x86_64-w64-mingw32-objdump -h "$work/debug/$name/$binary.debug" | grep -q ' \.debug_info' ||
    fail "no symbols for $binary in the debug zip"
done
pass "stripped, each binary linked to its symbols in the debug zip"
wait "$prefixes"
(
  export WINEPREFIX=$work/wine-zip
  unset WINEPATH QT_PLUGIN_PATH
  bash "$root/tests/window/real_window.sh" "$program/quorvane.exe" "$wine"
  # Its manifest and qt.conf survive, and its plugins come from its own folder.
  bash "$root/tests/window/own_plugins.sh" "$program/quorvane.exe" "$wine"
  # Every plugin it carries is loaded by the time its window shows.
  WINEDEBUG=+loaddll "$wine" "$program/quorvane.exe" >"$work/loaddll.log" 2>&1 &
  app=$!
  shown=0
  for _ in $(seq 1 300); do
    xdotool search --name 'Quorvane RS-232  v\.' >/dev/null 2>&1 && { shown=1; break; }
    sleep 0.1
  done
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ "$shown" = 1 ] || fail "no window for the plugin check"
  for plugin in $(cd "$program" && find . -mindepth 2 -iname '*.dll' | sed 's|^\./||'); do
    grep -qiF "$(basename "$plugin")\" at" "$work/loaddll.log" || fail "plugin $plugin is not loaded"
  done
)
pass "the zip starts on a fresh prefix, and loads every plugin it carries"

# --- The MSI ---
# Per user: the summary's word count says no elevated rights are needed (bit
# 8), and no ALLUSERS property asks for a machine-wide install.
words=$(msiinfo suminfo "$dist/$name.msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
[ -n "$words" ] && [ $((words & 8)) = 8 ] || fail "the MSI asks for elevated rights (word count '$words')"
! msiinfo export "$dist/$name.msi" Property | grep -q '^ALLUSERS' || fail "the MSI sets ALLUSERS"
export WINEPREFIX=$work/wine-msi
user=$("$wine" cmd /c echo %USERNAME% 2>/dev/null | tr -d '\r')
home=$WINEPREFIX/drive_c/users/$user
installed="$home/AppData/Local/Programs/Quorvane RS-232"
shortcut="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quorvane RS-232.lnk"
entry='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane RS-232'
entries() { "$wine" uninstaller --list 2>/dev/null | tr -d '\r' | grep -c 'Quorvane RS-232$' || true; }
"$wine" msiexec /i "$(winepath -w "$dist/$name.msi" 2>/dev/null)" /qn || fail "msiexec /i failed"
[ -f "$installed/quorvane.exe" ] && [ -f "$installed/IAu/QXLang.IAU" ] || fail "not installed in $installed"
[ -f "$shortcut" ] || fail "no Start menu shortcut"
strings -el "$shortcut" | grep -q '^quorvane\.exe$' || fail "the shortcut starts no quorvane.exe"
strings -el "$shortcut" | grep -q '\\quorvane.ico$' || fail "the shortcut has no icon"
values=$("$wine" reg query "$entry" 2>/dev/null | tr -d '\r')
for value in "DisplayName +REG_SZ +Quorvane RS-232" "DisplayVersion +REG_SZ +$version" \
             "Publisher +REG_SZ +Quorvane" "DisplayIcon +REG_SZ +.*quorvane.exe"; do
  grep -qE "$value" <<<"$values" || fail "the list of installed programs lacks $value"
done
[ "$(entries)" = 1 ] || fail "not one entry in the list of installed programs"
pass "MSI installed per user, with its shortcut and its entry"
/usr/lib/wine/wineserver -k 2>/dev/null || true
(unset WINEPATH QT_PLUGIN_PATH
 bash "$root/tests/window/real_window.sh" "$installed/quorvane.exe" "$wine"
 bash "$root/tests/window/own_plugins.sh" "$installed/quorvane.exe" "$wine")
/usr/lib/wine/wineserver -k 2>/dev/null || true
pass "the installed program starts"
# A capture the user saved beside the program, kept through the upgrade and
# the uninstall.
printf 'captured\r\n' >"$installed/RS232.DAT"
# The next version, from the same files.
next=${version%.*}.$((${version##*.} + 1))
bash "$root/scripts/msi.sh" "$program" "$next" "$work/next.msi"
"$wine" msiexec /i "$(winepath -w "$work/next.msi" 2>/dev/null)" /qn || fail "msiexec /i of $next failed"
[ "$(entries)" = 1 ] || fail "not one entry after installing $next over $version"
"$wine" reg query "$entry" /v DisplayVersion 2>/dev/null | tr -d '\r' | grep -qE "REG_SZ +$next\$" ||
  fail "the entry does not show $next"
[ -f "$installed/quorvane.exe" ] || fail "no program after the upgrade"
[ "$(cat "$installed/RS232.DAT")" = $'captured\r' ] || fail "the upgrade lost the user's capture"
pass "$next replaces $version: one entry, the user's capture kept"
"$wine" msiexec /x "$(winepath -w "$work/next.msi" 2>/dev/null)" /qn || fail "msiexec /x failed"
left=$(cd "$installed" && find . -mindepth 1 | sort)
[ "$left" = "./RS232.DAT" ] || fail "uninstalling left: $left"
[ "$(cat "$installed/RS232.DAT")" = $'captured\r' ] || fail "uninstalling changed the user's capture"
[ ! -e "$shortcut" ] || fail "uninstalling left the shortcut"
[ "$(entries)" = 0 ] || fail "uninstalling left its entry"
! "$wine" reg query 'HKCU\Software\Quorvane' >/dev/null 2>&1 || fail "uninstalling left registry keys"
! find "$home" -iname '*quorvane*' ! -path "$installed" ! -path "$installed/*" | grep -q . ||
  fail "uninstalling left: $(find "$home" -iname '*quorvane*')"
pass "uninstalled: nothing left but the user's capture file"
echo "PASS (check.sh: $SECONDS s)"
