#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A fuzzing campaign that keeps what it learns: runs TARGET for SECONDS on the committed
# corpus (fuzz/corpus/TARGET) plus the seeds, then minimises everything it found back into
# fuzz/corpus/TARGET (libFuzzer's -merge keeps the smallest set of inputs that covers all
# the features). WORKERS (default 1) processes fuzz side by side on one corpus.
# Prints and appends to fuzz-build/campaign/TARGET.stats: executions, exec/s, coverage
# (edges and features of the minimised corpus), corpus size, findings.
# Usage: scripts/fuzz-campaign.sh TARGET SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: scripts/fuzz-campaign.sh TARGET SECONDS}"
seconds="${2:?usage: scripts/fuzz-campaign.sh TARGET SECONDS}"
workers=${WORKERS:-1}
[ -f "fuzz/$target.cpp" ] || { echo "no fuzz target fuzz/$target.cpp" >&2; exit 2; }
if [ -z "${FUZZ_NO_BUILD:-}" ]; then
    # shellcheck source=scripts/fuzz-setup.sh
    source scripts/fuzz-setup.sh
else
    build=fuzz-build
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi

kept="fuzz/corpus/$target"
work="$build/campaign/$target"
rm -rf "$work" "$work.min" "$work".log.*
mkdir -p "$kept" "$work"
seeds=()
if [ -d "$build/seeds/$target" ]; then seeds=("$build/seeds/$target"); fi
cp -r "$kept"/. "$work"/

echo "== $target: $workers x ${seconds}s from $(ls "$kept" | wc -l) kept inputs"
pids=()
for w in $(seq 1 "$workers"); do
    "$build/$target" -max_total_time="$seconds" -print_final_stats=1 -seed="$((RANDOM * 32768 + RANDOM + w))" \
        -artifact_prefix="$build/$target-" "$work" "${seeds[@]}" > "$work.log.$w" 2>&1 &
    pids+=("$!")
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

executions=0
rate=0
for w in $(seq 1 "$workers"); do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work.log.$w" | tail -n 1)
    r=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work.log.$w" | tail -n 1)
    executions=$((executions + ${n:-0}))
    rate=$((rate + ${r:-0}))
done
findings=$(find "$build" -maxdepth 1 \( -name "$target-crash-*" -o -name "$target-leak-*" \
    -o -name "$target-timeout-*" -o -name "$target-oom-*" \) | wc -l)

# Minimise: the smallest set of the old and new inputs that keeps every feature.
mkdir -p "$work.min"
"$build/$target" -merge=1 "$work.min" "$kept" "$work" "${seeds[@]}" > "$work.merge.log" 2>&1
rm -rf "$kept"
mv "$work.min" "$kept"
coverage=$("$build/$target" -runs=0 "$kept" 2>&1 | grep -E "INITED|DONE" | tail -n 1 |
    sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+).*/edges=\1 features=\2/')
line="$(date -u +%Y-%m-%dT%H:%MZ) $target seconds=$seconds workers=$workers executions=$executions exec/s=$rate $coverage corpus=$(ls "$kept" | wc -l) findings=$findings"
echo "$line" | tee -a "$build/campaign/$target.stats"
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    for w in $(seq 1 "$workers"); do tail -n 40 "$work.log.$w"; done
    echo "== $target: FINDINGS (inputs: $build/$target-*)"
    exit 1
fi
