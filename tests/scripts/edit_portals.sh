#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Portals with the mouse: "select and move" drags a portal tile to a floor tile (its map
# row and its record change together), a drop on a wall is refused, and the arrival is
# picked on the destination's map in the pop-up (a click on the tile, a drag down for
# the angle, OK). The saved source says so; two undos and a save give back both files
# byte for byte, so each was one step.
# usage: edit_portals.sh BUILD_DIR SOURCE_DIR
build=$(realpath "$1")
source_dir=$(realpath "$2")
export XVFB_SCREEN=1366x768x24
. "$source_dir/tests/scripts/edit_common.sh"
# A press, a move in two steps and a release, with time for a frame at each.
drag() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    xdotool mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2))
    sleep 0.1
    xdotool mousemove "$3" "$4"
    sleep 0.3
    xdotool mouseup 1
    sleep 0.5
}

export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
cp -r "$source_dir/assets" "$work/assets"
cp "$work/assets/map.txt" "$work/map.txt.orig"
cp "$work/assets/map.dat" "$work/map.dat.orig"
cd "$work"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$build/taruk-edit" assets/map.txt > "$work/editor.log" 2>&1 &
editor_pid=$!
window=$(xdotool search --sync --name '^taruk-edit' | head -n 1)
[ -n "$window" ] || fail "no editor window"
sleep 2

# The map's tiles start at (258, 48), 16 pixels each, in a 1366x768 window. Portal 1
# stands on its portal tile (31, 3); (30, 3) is floor, (8, 6) a stone wall.
xdotool key v
sleep 0.3
drag 762 104 746 104
drag 746 104 394 152
# Its "pick..." button in the Records tab, which the drag brought forward; in the pop-up
# the destination's map starts at (491, 168), 12 pixels a tile: tile (10, 15), then a
# drag straight down from its centre (angle 128), then OK.
xdotool mousemove 1260 698 click 1
sleep 0.8
drag 617 354 617 400
xdotool mousemove 503 629 click 1
sleep 0.5
xdotool key ctrl+s
sleep 1
grep -qx 'portal 30 3 "Gallery.DAT" 10 15 128 1' assets/map.txt ||
    fail "portal 1 is not saved as moved and arriving at (10, 15) angle 128: $(grep '^portal' assets/map.txt)"
[ "$(sed -n '27p' assets/map.txt)" = "1......5...............5......A." ] ||
    fail "the portal tile did not move with its record: $(sed -n '27p' assets/map.txt)"

xdotool key ctrl+z
sleep 0.3
xdotool key ctrl+z
sleep 0.3
xdotool key ctrl+s
sleep 1
cmp -s assets/map.txt map.txt.orig || fail "two undos do not give the source back: $(diff map.txt.orig assets/map.txt)"
cmp -s assets/map.dat map.dat.orig || fail "two undos do not give the level file back"
echo "ok"
