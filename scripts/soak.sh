#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A soak of the game itself: taruk-replay built with AddressSanitizer and
# UndefinedBehaviorSanitizer runs FRAMES frames of random key scripts over the demo levels,
# the built-in level and random levels, and every trace is checked line by line: frame
# numbers consecutive from 0, the camera inside the 32x32 map, the ceiling one of the
# levels' own colours. Prints the peak resident memory of each run; any sanitizer report,
# crash, broken invariant or a run whose memory grows beyond MAX_RSS_MB (default 400)
# fails the soak.
#
#   scripts/soak.sh FRAMES [SESSIONS_PER_LEVEL]
#
# Uses build-asan/ (configured and built here when missing). Needs python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames="${1:?usage: scripts/soak.sh FRAMES [SESSIONS_PER_LEVEL]}"
sessions=${2:-2}
max_rss_mb=${MAX_RSS_MB:-400}
build="$root/build-asan"
jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi
if [ ! -x "$build/taruk-replay" ] || [ ! -x "$build/taruk-level" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTARUK_SANITIZE=ON \
        -DTARUK_BENCH=OFF > /dev/null
fi
cmake --build "$build" -j "$jobs" --target taruk-replay taruk-level > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
cp -r "$root/assets" "$work/run/assets"
gen="$root/scripts/random_session.py"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The built-in level is what a missing level falls back to.
levels=(map.dat gallery.dat no-such-level.dat)
for seed in 11 12 13; do
    python3 "$gen" level "$seed" > "$work/random$seed.txt"
    "$build/taruk-level" build --no-check "$work/random$seed.txt" -o "$work/run/assets/random$seed.dat" \
        > /dev/null 2>&1
    levels+=("random$seed.dat")
done

# Every ceiling colour a run may show: each level's own, and the built-in level's, which
# the first frame of a run on the missing level reports.
(cd "$work/run" && "$build/taruk-replay" --frames 1 --trace - no-such-level.dat) |
    sed -n 's/.*ceiling=\([0-9a-f]*\).*/\1/p' > "$work/ceilings"
for level in "$work"/run/assets/*.dat; do
    for colour in $("$build/taruk-level" dump "$level" 2> /dev/null | sed -n 's/^ceiling //p'); do
        printf '%06x\n' "$((colour))"
    done
done >> "$work/ceilings"

failures=0
runs=0
for level in "${levels[@]}"; do
    for s in $(seq 1 "$sessions"); do
        seed=$((s * 104729 + runs * 7919 + frames))
        python3 "$gen" keys "$seed" "$frames" > "$work/keys"
        runs=$((runs + 1))
        status=0
        (cd "$work/run" && /usr/bin/time -f "%M" -o "$work/rss" "$build/taruk-replay" \
            --frames "$frames" --input "$work/keys" --trace "$work/trace" "$level" \
            > /dev/null 2> "$work/stderr") || status=$?
        rm -f "$work/run/screenshot.bmp"
        rss_kb=$(tail -n 1 "$work/rss")
        problem=""
        if [ "$status" -ne 0 ] || grep -q "runtime error\|Sanitizer" "$work/stderr"; then
            problem="exit $status: $(grep -m 3 "ERROR\|runtime error" "$work/stderr" || true)"
        elif ! awk -v ceilings="$work/ceilings" '
            BEGIN { while ((getline c < ceilings) > 0) ok[c] = 1 }
            {
                for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
                if (f["frame"] != NR - 1) { print "frame " f["frame"] " on line " NR; exit 1 }
                if (f["x"] < 0 || f["x"] > 2047 || f["y"] < 0 || f["y"] > 2047) {
                    print "camera outside the map at frame " f["frame"] ": " f["x"] "," f["y"]; exit 1
                }
                if (!(f["ceiling"] in ok)) { print "ceiling " f["ceiling"] " at frame " f["frame"]; exit 1 }
            }' "$work/trace" > "$work/why"; then
            problem=$(cat "$work/why")
        elif [ "$((rss_kb / 1024))" -gt "$max_rss_mb" ]; then
            problem="peak memory ${rss_kb} KiB is above ${max_rss_mb} MB"
        fi
        lines=$(wc -l < "$work/trace")
        if [ -n "$problem" ]; then
            failures=$((failures + 1))
            cp "$work/keys" "$root/soak-failure-$level-$seed.keys"
            echo "FAILED $level seed $seed: $problem (keys: soak-failure-$level-$seed.keys)"
        else
            echo "ok $level seed $seed: $lines frames, peak RSS $((rss_kb / 1024)) MB"
        fi
    done
done
echo "soak: $runs runs of $frames frames, $failures failed"
[ "$failures" -eq 0 ]
