#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own.
# The layers, bottom to top: common < lang < forms < serial, net < app;
# serial and net stand side by side and include nothing of each other.
# tests/, bench/ and fuzz/ may include any layer; no layer includes them.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z 'common/*' 'lang/*' 'forms/*' 'serial/*' 'net/*' 'app/*' |
  grep -zE '\.(h|cpp)$' |
  xargs -0 awk '
    BEGIN {
      rank["common"] = 0; rank["lang"] = 1; rank["forms"] = 2
      rank["serial"] = 3; rank["net"] = 3; rank["app"] = 4
      rank["tests"] = 5; rank["bench"] = 5; rank["fuzz"] = 5
      bad = 0
    }
    /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
      layer = FILENAME; sub(/\/.*/, "", layer)
      target = $0; sub(/^[^"<]*[<"]/, "", target); sub(/[>"].*/, "", target)
      used = target; sub(/\/.*/, "", used)
      if (used != layer && (used in rank) && rank[used] >= rank[layer]) {
        printf "%s:%d: includes %s, of layer %s, which is not below %s\n",
               FILENAME, FNR, target, used, layer > "/dev/stderr"
        bad = 1
      }
    }
    END { exit bad }'
