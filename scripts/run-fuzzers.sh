#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every libFuzzer target in fuzz/ with clang (address and undefined-behaviour
# sanitizers) in fuzz-build/, writes the seed corpus from the test fixtures, replays the
# committed corpus of each target and then runs each for SECONDS seconds. Any crash, leak
# or undefined behaviour fails the run. scripts/fuzz-campaign.sh grows the corpus.
# Usage: scripts/run-fuzzers.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: scripts/run-fuzzers.sh SECONDS}"
# shellcheck source=scripts/fuzz-setup.sh
source scripts/fuzz-setup.sh

# What earlier campaigns learnt comes first: every input of the committed corpus
# (fuzz/corpus/NAME) runs once, and any of them failing fails the run.
for source in fuzz/*.cpp; do
    name=$(basename "$source" .cpp)
    [ -d "fuzz/corpus/$name" ] || continue
    echo "== $name: replaying $(ls "fuzz/corpus/$name" | wc -l) corpus inputs"
    if ! "$build/$name" -runs=0 "fuzz/corpus/$name" > "$build/$name.replay.log" 2>&1; then
        tail -n 40 "$build/$name.replay.log"
        echo "== $name: a corpus input FAILED (log: $build/$name.replay.log)"
        exit 1
    fi
done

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
    if [ -d "fuzz/corpus/$name" ]; then seeds+=("fuzz/corpus/$name"); fi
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
