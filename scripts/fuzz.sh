#!/usr/bin/env bash
# Runs every fuzz target of a build with QV_FUZZ for a bounded time on a copy of
# its seed corpus, as many side by side as there are processors. Usage: scripts/fuzz.sh <build dir> <seconds per target>
set -euo pipefail
build=$1
seconds=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
status=0
# The targets side by side, as many at a time as there are processors, each
# on its own copy of its corpus: every target gets a processor for its time.
slots=$(nproc)
declare -A running=()  # pid -> target name
finish() {
  local pid
  wait -n -p pid "${!running[@]}" && local ok=1 || local ok=0
  local name=${running[$pid]}
  unset "running[$pid]"
  if [ "$ok" = 1 ]; then
    echo "fuzz: $name $(grep -E '^(Done|#[0-9]+ *DONE)' "$work/$name.log" | tail -n 1 || true)"
  else
    echo "fuzz: $name failed" >&2
    tail -n 40 "$work/$name.log" >&2
    status=1
  fi
}
for corpus in fuzz/*/corpus/*/; do
  name=$(basename "$corpus")
  binary=$(find "$build/fuzz" -type f -name "$name" -perm -u+x | head -n 1)
  if [ -z "$binary" ]; then
    echo "fuzz: $name was not built" >&2
    status=1
    continue
  fi
  [ "${#running[@]}" -lt "$slots" ] || finish
  mkdir -p "$work/$name" "$work/$name.artifacts"
  cp -r "$corpus". "$work/$name/"
  echo "fuzz: $name for ${seconds}s"
  "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$work/$name.artifacts/" "$work/$name" 2>"$work/$name.log" &
  running[$!]=$name
done
while [ "${#running[@]}" -gt 0 ]; do
  finish
done
exit $status
