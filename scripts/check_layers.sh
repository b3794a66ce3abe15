#!/usr/bin/env bash
# Fails when a library's source file includes what its layer may not:
#  - a header of a layer that is not below its own. The layers, bottom to
#    top: common < lang < forms < serial, net < app; serial and net stand
#    side by side and include nothing of each other;
#  - for a component (serial/port, net/socket), anything but common and its
#    own folder; only its tab folder and app include a component;
#  - tests/, bench/ or fuzz/, which may include any layer themselves;
#  - a path that climbs with "." or ".." ("../app/x.h", "./../forms/x.h"):
#    every include names its path from the project's top.
# Files not yet added to git are checked as well.
set -euo pipefail
cd "$(dirname "$0")/.."

folders=(common lang forms serial net app)
{
  git ls-files -z -- "${folders[@]}"
  git ls-files -z --others --exclude-standard -- "${folders[@]}"
} | grep -zE '\.(h|cpp)$' |
  while IFS= read -r -d '' file; do [ -f "$file" ] && printf '%s\0' "$file"; done |
  xargs -0 -r awk '
    BEGIN {
      rank["common"] = 0; rank["lang"] = 1; rank["forms"] = 2
      rank["serial"] = 3; rank["net"] = 3; rank["app"] = 4
      component["serial/port"] = "serial"; component["net/socket"] = "net"
      above["tests"] = 1; above["bench"] = 1; above["fuzz"] = 1
      bad = 0
    }
    # The layer of a path from the top: a component folder, else its first folder.
    function layerOf(path,   first) {
      for (c in component)
        if (index(path, c "/") == 1)
          return c
      first = path; sub(/\/.*/, "", first)
      return first
    }
    function allowed(from, to) {
      if (from == to || !(to in rank || to in component || to in above))
        return 1  # its own folder; Qt, the C++ library, the system
      if (to in above)
        return 0
      if (from in component)
        return to == "common"
      if (to in component)
        return from == component[to] || from == "app"
      return rank[to] < rank[from]
    }
    function complain(why) {
      printf "%s:%d: %s\n", FILENAME, FNR, why > "/dev/stderr"
      bad = 1
    }
    /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
      layer = layerOf(FILENAME)
      target = $0; sub(/^[^"<]*[<"]/, "", target); sub(/[>"].*/, "", target)
      if (target ~ /(^|\/)\.\.?(\/|$)/) {
        complain("includes " target ", a path that climbs; name it from the top")
        next
      }
      used = layerOf(target)
      if (!allowed(layer, used))
        complain("includes " target ", of layer " used ", which " layer " may not include")
    }
    END { exit bad }'
