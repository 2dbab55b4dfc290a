#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The replay time of a long recorded session against a one-line script: taruk-replay
# --timedemo over FRAMES frames (default 10^6) of the built-in level, once with a single
# script line and once with LINES (default 10^5) one-frame lines spread over the run.
# Prints both timings and their ratio; the two should be within 10%.
# Usage: scripts/bench-key-script.sh [BUILD_DIR] [FRAMES] [LINES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
frames=${2:-1000000}
lines=${3:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# E (use) in the start pose of the built-in level faces no door: the key is sampled but
# changes nothing, so both runs draw the same frames and only the script differs.
echo "0-$((frames - 1)) E" > one.txt
awk -v lines="$lines" -v step=$((frames / lines)) \
    'BEGIN { for (i = 0; i < lines; i++) print i * step, "E" }' > many.txt
run() {
    "$build/taruk-replay" --timedemo --frames "$frames" --input "$1" --trace "$1.trace" |
        sed -n 's/.*, \([0-9.]*\) ms,.*/\1/p'
}
one=$(run one.txt)
many=$(run many.txt)
if ! cmp -s <(tail -n 1 one.txt.trace) <(tail -n 1 many.txt.trace); then
    echo "the two runs ended in different states; the comparison is void" >&2
    exit 1
fi
echo "one-line script: $one ms; $lines-line script: $many ms; ratio $(echo "scale=3; $many / $one" | bc)"
