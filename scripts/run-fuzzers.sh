#!/usr/bin/env bash
# Builds every libFuzzer target in fuzz/ with clang (address and undefined-behaviour
# sanitizers) in fuzz-build/, writes the seed corpus from the test fixtures and runs each
# target for SECONDS seconds. Any crash, leak or undefined behaviour fails the run.
# Usage: scripts/run-fuzzers.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: scripts/run-fuzzers.sh SECONDS}"
build=fuzz-build
jobs=${TARUK_JOBS:-$(nproc)}
if [ "$jobs" -gt 8 ]; then jobs=8; fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARUK_FUZZ=ON -DTARUK_TESTS=OFF -DTARUK_BENCH=OFF -DTARUK_PROGRAM=OFF > /dev/null
cmake --build "$build" -j "$jobs"

clang++ -std=c++20 -O1 -Isrc -Itests fuzz/seeds/make_seeds.cpp -o "$build/make-seeds"
rm -rf "$build/seeds"
"$build/make-seeds" "$build/seeds"
# The text format's seeds are the dumps of the level seeds.
for level in "$build"/seeds/level_text_fuzz/*.bin; do
    "$build/taruk-level" dump "$level" > "${level%.bin}.txt" 2> /dev/null || rm -f "${level%.bin}.txt"
done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The targets run side by side, each for the full time, so the whole run takes about
# SECONDS however many targets there are.
names=()
pids=()
for source in fuzz/*.cpp; do
    name=$(basename "$source" .cpp)
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    if [ -d "$build/seeds/$name" ]; then seeds=("$build/seeds/$name"); fi
    echo "== $name: ${seconds}s"
    "$build/$name" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/$name-" "$corpus" "${seeds[@]}" 2> "$build/$name.log" &
    names+=("$name")
    pids+=("$!")
done

status=0
for i in "${!names[@]}"; do
    name=${names[$i]}
    if ! wait "${pids[$i]}"; then
        tail -n 60 "$build/$name.log"
        echo "== $name FAILED (log: $build/$name.log)"
        status=1
        continue
    fi
    echo "== $name passed"
    grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb" \
        "$build/$name.log" || true
done
exit "$status"
