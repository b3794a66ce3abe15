#!/usr/bin/env bash
# Runs a program built for Windows under Wine: the emulator of the Windows
# build's custom commands and tests. wine_run.sh <program.exe> [args...]
#
# The Qt DLLs come from QV_QT_MINGW, the MinGW runtime from Debian's
# packages; the Wine prefix is WINEPREFIX (made on first use). With
# QV_COM_PAIR=1 the program gets a null-modem pair: two COM ports of the
# prefix linked to the two ends of a socat pseudo-terminal pair, named to it
# in QV_TEST_COM_PAIR as "COMa,COMb" (the program's side first), the
# program's end on the Linux side in QV_TEST_COM_PAIR_TTY. With
# QV_QTEST_LOG=1 the program is a QtTest program: its report, which Wine
# loses on the way to a pipe, goes to a file and is shown from there.
set -euo pipefail
: "${QV_QT_MINGW:?set QV_QT_MINGW to the Qt built for x86_64-w64-mingw32}"
: "${WINEPREFIX:?set WINEPREFIX}"
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=${QV_WINE64:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)

gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
runtime_dirs=("$QV_QT_MINGW/bin" "$gcc_dir" /usr/x86_64-w64-mingw32/lib)
WINEPATH=$(IFS=';'; echo "${runtime_dirs[*]}")
export WINEPATH
# Qt finds its plugins in the plugins folder beside its bin folder; no QT_
# variable would reach the program, since Wine hands none on to it.

if [ ! -d "$WINEPREFIX/dosdevices" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # One at a time: parallel first uses would each try to make it.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  [ -d "$WINEPREFIX/dosdevices" ] || "$wine" wineboot -i >/dev/null 2>&1
  flock -u 9
fi

pids=()
links=()
work=""
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for l in "${links[@]}"; do rm -f "$l"; done
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT

if [ "${QV_COM_PAIR:-0}" = 1 ]; then
  work=$(mktemp -d)
  socat pty,raw,echo=0,link="$work/a" pty,raw,echo=0,link="$work/b" 2>"$work/socat.log" &
  pids+=($!)
  for _ in $(seq 1 200); do [ -e "$work/a" ] && [ -e "$work/b" ] && break; sleep 0.05; done
  [ -e "$work/a" ] && [ -e "$work/b" ] || { echo "socat made no pty pair" >&2; exit 1; }
  # The first free pair of port numbers from COM20 on; a link is taken at
  # once or not at all, so parallel tests never share a port.
  pair=""
  for ((n = 20; n < 250; n += 2)); do
    if ln -s "$work/a" "$WINEPREFIX/dosdevices/com$n" 2>/dev/null; then
      links+=("$WINEPREFIX/dosdevices/com$n")
      if ln -s "$work/b" "$WINEPREFIX/dosdevices/com$((n + 1))" 2>/dev/null; then
        links+=("$WINEPREFIX/dosdevices/com$((n + 1))")
        pair="COM$n,COM$((n + 1))"
        break
      fi
    fi
  done
  [ -n "$pair" ] || { echo "no free COM port numbers" >&2; exit 1; }
  export QV_TEST_COM_PAIR=$pair
  # The program's end on the Linux side, for the tests' stty of it.
  export QV_TEST_COM_PAIR_TTY=$work/a
fi

# Not exec: the pair is taken down when the program ends.
status=0
if [ "${QV_QTEST_LOG:-0}" = 1 ]; then
  [ -n "$work" ] || work=$(mktemp -d)
  "$wine" "$@" -o "Z:${work//\//\\}\\report.txt,txt" || status=$?
  cat "$work/report.txt" 2>/dev/null || echo "no test report" >&2
else
  "$wine" "$@" || status=$?
fi
exit "$status"
