#!/usr/bin/env bash
# Prints the program's version, the project's in CMakeLists.txt (2025.0).
set -euo pipefail
sed -n 's/^project(Quorvane VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt"
