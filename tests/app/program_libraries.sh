#!/usr/bin/env bash
# The built program takes its libraries from where the system keeps them,
# never from the folder it is started in: a library of the same name lying
# there is not loaded.
# program_libraries.sh <program>
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The loader lists what the program would load, without starting it.
listed() { (cd "$1" && LD_TRACE_LOADED_OBJECTS=1 "$program"); }

# Every library the program names lies in the folder, under its own name.
names=$(listed / | awk '$2 == "=>" && $3 ~ /^\// {print $1 " " $3}')
[ -n "$names" ] || { echo "FAIL: the loader listed no libraries" >&2; exit 1; }
while read -r name path; do ln -s "$path" "$work/$name"; done <<<"$names"

# Each is still found in the system's folders.
if listed "$work" | grep -v -E '=> /|^\s*(linux-vdso|/)'; then
  echo "FAIL: the program loads the libraries above from the folder it starts in" >&2
  exit 1
fi
