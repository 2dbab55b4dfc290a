#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the README's pictures of the demo into docs/: each is a frame of a scripted
# walk through the demo, rendered by taruk-replay and shown twice its size.
# Needs a build (cmake -S . -B build && cmake --build build) and ImageMagick.
# Usage: scripts/make-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
replay="$build/taruk-replay"
if [ ! -x "$replay" ]; then
    echo "no $replay: build first (cmake -S . -B $build && cmake --build $build)" >&2
    exit 1
fi
work=$(mktemp -d)
# No time stamps in the files, so that pictures that did not change stay the same bytes.
png=(-strip -define png:exclude-chunks=date,time)
trap 'rm -rf "$work"' EXIT

# shot NAME FRAME [LEVEL] < KEYS: frame FRAME of a run with the key script on standard
# input, as docs/NAME.png.
shot() {
    local name=$1 frame=$2
    shift 2
    cat > "$work/$name.keys"
    "$replay" --frames $((frame + 1)) --input "$work/$name.keys" --dump "$frame" \
        --out "$work" "$@"
    convert "$work/$(printf 'frame-%06d.bmp' "$frame")" -filter point -resize 200% "${png[@]}" \
        "docs/$name.png"
    rm -f "$work"/frame-*.bmp
    echo "docs/$name.png"
}

# The walk from the start room through the hall, onto the hidden portal, across the
# courtyard and into the portal whose level is missing.
walk='0-79 W
80 E
81-277 W
278-309 RIGHT
312-322 W
323-354 RIGHT
355-494 W
495 E
497-690 W'

shot demo-start 1 < /dev/null
shot demo-hall 130 <<< "$walk"
shot demo-glass 310 <<< "$walk"
# Backing away from it, and turning a little, while the message shows.
shot demo-error 790 <<< "$walk
725-784 S
785-792 LEFT"
# Straight along the hall, through its east door, towards the portal into the gallery.
shot demo-portal 520 <<< '0-79 W
80 E
81-420 W
421 E
423-520 W'
# The gallery's scene, which starts by itself when the level is entered.
shot demo-scene 140 assets/gallery.dat < /dev/null
shot demo-scene-glass 300 assets/gallery.dat < /dev/null

# The minimap of the first frame, four times its size.
"$replay" --frames 1 --dump 0 --out "$work" > /dev/null
convert "$work/frame-000000.bmp" -crop 66x66+250+10 +repage -filter point -resize 400% "${png[@]}" \
    docs/demo-minimap.png
echo "docs/demo-minimap.png"
