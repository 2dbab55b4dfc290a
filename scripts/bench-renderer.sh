#!/bin/sh
# SPDX-License-Identifier: MIT
# Instructions per frame of the renderer and of the reference renderer on the six
# benchmark views, counted by callgrind (stable on a busy machine, unlike time).
#
#     scripts/bench-renderer.sh [BUILD_DIR] [FRAMES]
#
# BUILD_DIR defaults to build (a Release build with the benchmarks), FRAMES to 20.
# Then the whole frame (RunFrame: keys, update, view, HUD and minimap) of taruk-replay
# at the demo's start with the minimap shown, over 300 frames, run from the repository.
# Last, time per frame of both renderers measured in the same run (alternating blocks
# of frames; the fastest block of each and the median ratio of the two blocks of a
# round), which moves with the machine's load where the counts do not.
set -eu

build=${1:-build}
frames=${2:-20}
counter="$build/taruk-render-count"
if [ ! -x "$counter" ]; then
    echo "bench-renderer: $counter is missing; build with -DTARUK_BENCH=ON" >&2
    exit 1
fi
if ! command -v valgrind >/dev/null 2>&1; then
    echo "bench-renderer: valgrind is not installed" >&2
    exit 1
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Instructions per frame of one renderer on one view.
count() {
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$1-$2.out" \
        "$counter" "$1" "$2" "$frames" >/dev/null 2>"$out/$1-$2.log" || {
        cat "$out/$1-$2.log" >&2
        exit 1
    }
    total=$(sed -n 's/^summary: *//p' "$out/$1-$2.out" | awk '{print $1}')
    echo $((total / frames))
}

printf '%-10s %14s %14s %7s\n' view renderer reference ratio
for view in start room wall crowded close mid; do
    fast=$(count "$view" fast)
    ref=$(count "$view" reference)
    ratio=$(awk -v f="$fast" -v r="$ref" 'BEGIN { printf "%.2f", f / r }')
    printf '%-10s %14d %14d %7s\n' "$view" "$fast" "$ref" "$ratio"
done

replay="$build/taruk-replay"
if [ -x "$replay" ]; then
    root=$(cd "$(dirname "$0")/.." && pwd)
    replay=$(cd "$(dirname "$replay")" && pwd)/taruk-replay
    (cd "$root" && valgrind --tool=callgrind --toggle-collect='RunFrame(Engine&)' \
        --callgrind-out-file="$out/frame.out" "$replay" --frames 300 \
        >/dev/null 2>"$out/frame.log") || {
        cat "$out/frame.log" >&2
        exit 1
    }
    total=$(sed -n 's/^summary: *//p' "$out/frame.out" | awk '{print $1}')
    printf '%-10s %14d\n' RunFrame $((total / 300))
fi

printf '\n%-10s %14s %14s %7s\n' view 'renderer us' 'reference us' ratio
for view in start room wall crowded close mid; do
    set -- $("$counter" "$view" time 300)
    printf '%-10s %14s %14s %7s\n' "$view" "$1" "$2" "$3"
done
