#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time on a copy of
# its seed corpus. Usage: scripts/fuzz.sh <build dir> <seconds per target>
set -euo pipefail
build=$1
seconds=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
status=0
for corpus in fuzz/*/corpus/*/; do
  name=$(basename "$corpus")
  binary=$(find "$build/fuzz" -type f -name "$name" -perm -u+x | head -n 1)
  if [ -z "$binary" ]; then
    echo "fuzz: $name was not built" >&2
    status=1
    continue
  fi
  mkdir -p "$work/$name"
  cp -r "$corpus". "$work/$name/"
  echo "fuzz: $name for ${seconds}s"
  if ! "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix="$work/" "$work/$name" 2>"$work/$name.log"; then
    tail -n 40 "$work/$name.log" >&2
    status=1
  else
    grep -E '^(Done|#[0-9]+ *DONE)' "$work/$name.log" | tail -n 1 || true
  fi
done
exit $status
