#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# taruk-edit saving onto a full file system (a small tmpfs): the save fails, says which
# write failed, and leaves the level's source and level file byte for byte as they were,
# with no temporary file behind. Needs the right to mount (root); skipped without it.
# usage: edit_full_disk.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d /tmp/taruk-full-disk-XXXXXX)
disk="$work/disk"
mkdir "$disk"
cleanup() {
    cd /
    umount "$disk" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
if ! mount -t tmpfs -o size=256k tmpfs "$disk" 2>/dev/null; then
    echo "cannot mount a tmpfs here (needs root): skipped"
    exit 77
fi
mkdir "$disk/assets"
cp "$source_dir/assets/map.txt" "$source_dir/assets/map.dat" "$disk/assets/"
cd "$disk"
printf 'paint 10 20 1\nsave\n' > "$work/paint.txt"

failures=0
pages() { echo $((($(stat -c %s "$1") + 4095) / 4096)); }
# Fills the disk but for $1 pages.
fill_leaving() {
    rm -f filler
    local free
    free=$(stat -f -c '%a' .)
    if [ "$free" -gt "$1" ]; then
        dd if=/dev/zero of=filler bs=4096 count=$((free - $1)) status=none 2>/dev/null || true
    fi
}
check() { # pages left free, the write that must fail
    fill_leaving "$1"
    local status=0
    "$build/taruk-edit" --batch "$work/paint.txt" assets/map.txt > "$work/out" 2> "$work/err" ||
        status=$?
    local problem=""
    [ "$status" -eq 1 ] || problem="exit $status, not 1"
    grep -q "cannot write $2: " "$work/err" || problem="$problem; the message does not name $2"
    cmp -s "$source_dir/assets/map.txt" assets/map.txt || problem="$problem; map.txt changed"
    cmp -s "$source_dir/assets/map.dat" assets/map.dat || problem="$problem; map.dat changed"
    if ls -a assets | grep -q '\.tmp$'; then problem="$problem; a temporary file is left"; fi
    if [ -z "$problem" ]; then
        echo "ok   $1 pages free: $(cat "$work/err")"
    else
        echo "FAIL $1 pages free: $problem: $(cat "$work/err")"
        failures=$((failures + 1))
    fi
}
# Nothing free: the first write of the batch (the source's backup) fails. Room for the
# two backups only: the level file's write fails after them.
check 0 assets/map.txt.bak
check $(($(pages assets/map.txt) + $(pages assets/map.dat))) assets/map.dat
# With room, the same save works.
rm -f filler
"$build/taruk-edit" --batch "$work/paint.txt" assets/map.txt > /dev/null ||
    { echo "FAIL the save with room"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
