#!/usr/bin/env bash
# Runs a test program in a mount namespace of its own where one can be had
# (as root), telling it so (QV_TEST_PRIVATE_MOUNTS): there it may mount a
# folder read-only for itself alone. Elsewhere the test runs as it is.
set -euo pipefail
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
  exec unshare -m env QV_TEST_PRIVATE_MOUNTS=1 "$@"
fi
exec "$@"
