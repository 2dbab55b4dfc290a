#!/usr/bin/env bash
# Sets up a fresh machine, builds everything in build/ and starts the viewer from
# the directory that holds assets/, so it opens the bundled demo level.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
exec ./build/taruk "$@"
