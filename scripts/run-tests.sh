#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up a fresh machine with everything the tests need (GoogleTest, Google
# Benchmark, libpng, Xvfb, xdotool, ImageMagick, clang), builds everything in build/
# and runs the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "${TARUK_JOBS:-$(nproc)}"
ctest --test-dir build --output-on-failure
