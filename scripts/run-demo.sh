#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up a fresh machine with only what the viewer needs (compiler, CMake, SDL2,
# SDL2_mixer), builds the viewer alone in build-demo/ and starts it from the
# directory that holds assets/, so it opens the bundled demo level. Arguments go to
# the viewer (e.g. --fullscreen, --scale 2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh viewer
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=Release -DTARUK_TESTS=OFF -DTARUK_BENCH=OFF \
    -DTARUK_BUILD_TOOLS=OFF
cmake --build build-demo -j "$(nproc)" --target taruk
exec ./build-demo/taruk "$@"
