#!/usr/bin/env bash
# Every library of the program in a sanitizer build calls into AddressSanitizer
# and UndefinedBehaviorSanitizer (and, in a build with the fuzz targets, into
# libFuzzer's coverage): the test code there is not instrumented, so a library
# built without the checks would leave its suite passing without them.
# instrumented_libraries.sh [--fuzz] <archive>...
set -euo pipefail
hooks=(__asan_report_ __ubsan_handle_)
if [ "${1:-}" = --fuzz ]; then
  hooks+=(__sanitizer_cov_)
  shift
fi
[ "$#" -gt 0 ] || { echo "FAIL: no libraries given" >&2; exit 1; }
status=0
for archive in "$@"; do
  calls=$(nm -u "$archive")
  for hook in "${hooks[@]}"; do
    if ! grep -q " U $hook" <<<"$calls"; then
      echo "FAIL: $(basename "$archive") makes no call to $hook*" >&2
      status=1
    fi
  done
done
[ "$status" = 0 ] && echo "PASS: $# libraries call ${hooks[*]}"
exit "$status"
