#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser version and runs its tests in Debian's chromium (headless), driven
# by puppeteer-core as pinned in tests/web/package-lock.json (no browser download).
# The tests compare the page with taruk-replay of a native build.
# usage: run-web-tests.sh [NATIVE_BUILD_DIR]   (default build, built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/install-deps.sh web
if [ ! -x "$build/taruk-replay" ] || [ ! -x "$build/taruk-level" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$build" -j "${TARUK_JOBS:-4}" --target taruk-replay taruk-level
fi
bash scripts/build-web.sh
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
TARUK_BUILD="$PWD/$build" TARUK_WEB="$PWD/dist/web" node --test tests/web/page.test.mjs
