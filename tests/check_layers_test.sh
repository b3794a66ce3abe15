#!/usr/bin/env bash
# Plants each kind of include the layer check must refuse in a copy of the
# project's library folders, one at a time, and expects the check to fail on
# it, naming the planted file; the copy as it is must pass.
# check_layers_test.sh <project folder>
set -euo pipefail
project=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# A fresh git repository holding the project's check and library sources.
fresh() {
  rm -rf "$work/copy"
  mkdir -p "$work/copy"
  (cd "$project" && git ls-files -z -- scripts/check_layers.sh common lang forms serial net app |
    xargs -0 cp --parents -t "$work/copy")
  git -C "$work/copy" init -q
  git -C "$work/copy" add -A
}

# expect <name> <file> <include line> [untracked]: the include put at the top
# of <file> (a new file when it does not exist) must make the check fail.
expect() {
  local name=$1 file=$2 line=$3 tracked=${4:-tracked}
  fresh
  local path="$work/copy/$file"
  if [ -f "$path" ]; then
    { echo "$line"; cat "$path"; } >"$path.new" && mv "$path.new" "$path"
  else
    echo "$line" >"$path"
  fi
  [ "$tracked" = untracked ] || git -C "$work/copy" add -A
  local out
  if out=$(bash "$work/copy/scripts/check_layers.sh" 2>&1); then
    echo "FAIL: $name: the check passed" >&2
    status=1
  elif ! grep -q "^$file:1: " <<<"$out"; then
    echo "FAIL: $name: the check failed without naming $file:1: $out" >&2
    status=1
  else
    echo "PASS: $name: $out"
  fi
}

fresh
if ! out=$(bash "$work/copy/scripts/check_layers.sh" 2>&1); then
  echo "FAIL: the copy as it is: $out" >&2
  status=1
fi

expect "a lower layer includes a higher one" common/codes.cpp '#include "forms/control.h"'
expect "serial includes net" serial/command.cpp '#include "net/client_tab.h"'
expect "a climbing path" forms/control.cpp '#include "../app/main_window.h"'
expect "a climbing path from here" serial/command.cpp '#include "./../app/main_window.h"'
expect "the serial component includes forms" serial/port/comm.cpp '#include "forms/control.h"'
expect "the socket component includes lang" net/socket/socket.cpp '#include "lang/lang_table.h"'
expect "a component includes its tab" serial/port/comm.cpp '#include "serial/serial_tab.h"'
expect "a tab includes the other tab's component" serial/command.cpp '#include "net/socket/socket.h"'
expect "a library includes test support" net/client_tab.cpp '#include "tests/support/pty_pair.h"'
expect "a file not yet added to git" net/socket/planted.cpp '#include "net/client_tab.h"' untracked
exit "$status"
