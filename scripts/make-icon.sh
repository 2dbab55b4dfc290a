#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders data/taruk.png, the desktop icon: the door ahead after 40 frames of walking
# into the demo level, drawn by taruk-replay, its middle 128x128 doubled; the smaller
# sizes of the desktop's icon theme from it, data/icons/taruk-SIZE.png; then
# data/taruk.ico, the same picture at 16 to 256 pixels for the Windows programs
# (icoutils' icotool; the 256-pixel one kept as PNG, as Windows expects).
# usage: scripts/make-icon.sh [BUILD_DIR]   (--ico: only data/taruk.ico, from data/taruk.png)
set -euo pipefail
cd "$(dirname "$0")/.."

make_ico() {
    local dir
    dir=$(mktemp -d)
    local sizes=()
    for size in 16 24 32 48 64 128; do
        convert data/taruk.png -filter box -resize "${size}x${size}" -strip \
            "PNG32:$dir/taruk-$size.png"
        sizes+=("$dir/taruk-$size.png")
    done
    icotool -c -o data/taruk.ico "${sizes[@]}" --raw=data/taruk.png
    rm -rf "$dir"
}
if [ "${1:-}" = "--ico" ]; then
    make_ico
    exit 0
fi
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r assets "$work/"
echo "0-39 W" >"$work/walk.keys"
(cd "$work" && "$build/taruk-replay" --frames 40 --input walk.keys --dump 39 --out .)
convert "$work/frame-000039.bmp" -crop 128x128+96+60 +repage -filter point -resize 256x256 \
    -strip data/taruk.png
for size in 16 24 32 48 64 128; do
    convert data/taruk.png -filter Box -resize "${size}x${size}" -strip "data/icons/taruk-$size.png"
done
make_ico
