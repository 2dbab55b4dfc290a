#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shared by run-fuzzers.sh and fuzz-campaign.sh (sourced, not run): configures and builds
# every libFuzzer target in fuzz-build/ with clang (address and undefined-behaviour
# sanitizers) and writes the seed corpus from the test fixtures to fuzz-build/seeds.
# TARUK_JOBS caps the build's parallel jobs (default: the cores, at most 8).
build=fuzz-build
jobs=${TARUK_JOBS:-$(nproc)}
if [ "$jobs" -gt 8 ]; then jobs=8; fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARUK_FUZZ=ON -DTARUK_TESTS=OFF -DTARUK_BENCH=OFF -DTARUK_PROGRAM=OFF > /dev/null
cmake --build "$build" -j "$jobs" > "$build/build.log" 2>&1 || { tail -n 40 "$build/build.log"; exit 1; }

clang++ -std=c++20 -O1 -Isrc -Itests fuzz/seeds/make_seeds.cpp -o "$build/make-seeds"
rm -rf "$build/seeds"
"$build/make-seeds" "$build/seeds"
# The text format's seeds are the dumps of the level seeds.
for level in "$build"/seeds/level_text_fuzz/*.bin; do
    "$build/taruk-level" dump "$level" > "${level%.bin}.txt" 2> /dev/null || rm -f "${level%.bin}.txt"
done
# Saving edits into a source starts from the demo's hand-written sources and those dumps.
mkdir -p "$build/seeds/level_source_rewrite_fuzz"
cp assets/*.txt "$build"/seeds/level_text_fuzz/*.txt "$build/seeds/level_source_rewrite_fuzz/" 2> /dev/null || true

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
