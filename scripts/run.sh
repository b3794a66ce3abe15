#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
# The program draws on a desktop session (as it says itself when started
# without one): said before anything is installed or built.
if [ "$(uname -s)" = Linux ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: quorvane needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set (without a desktop: xvfb-run bash scripts/run.sh)" >&2
  exit 1
fi
bash scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build build --target quorvane
exec build/app/quorvane
