#!/bin/sh
# Instructions per frame of the renderer and of the reference renderer on the four
# benchmark views, counted by callgrind (stable on a busy machine, unlike time).
#
#     scripts/bench-renderer.sh [BUILD_DIR] [FRAMES]
#
# BUILD_DIR defaults to build (a Release build with the benchmarks), FRAMES to 20.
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
for view in start room wall crowded; do
    fast=$(count "$view" fast)
    ref=$(count "$view" reference)
    ratio=$(awk -v f="$fast" -v r="$ref" 'BEGIN { printf "%.2f", f / r }')
    printf '%-10s %14d %14d %7s\n' "$view" "$fast" "$ref" "$ratio"
done
