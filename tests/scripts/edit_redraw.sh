#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The editor draws again only the part of its window a frame changes: after the mouse
# has swept the map, hovered the palette and painted a tile, the window is the same
# picture as the same window drawn whole (after a change of its size).
# Then a splitter dragged to a new place is in $XDG_CONFIG_HOME/taruk/edit.ini, and the
# next start lays the window out with it.
# usage: edit_redraw.sh BUILD_DIR SOURCE_DIR
build=$(realpath "$1")
source_dir=$(realpath "$2")
export XVFB_SCREEN=1366x768x24
. "$source_dir/tests/scripts/edit_common.sh"
command -v import > /dev/null && command -v compare > /dev/null ||
    { echo "ImageMagick missing: skipped"; exit 77; }
stop() {
    kill -9 "$editor_pid"
    wait "$editor_pid" 2> /dev/null || true
    editor_pid=""
}
# The picture once the editor has settled (it draws nothing while idle), the mouse
# parked on the status line.
shot() {
    xdotool mousemove 683 760
    sleep 1
    import -window root "$work/$1.png"
}

export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
cp -r "$source_dir/assets" "$work/assets"
cd "$work"
# The map's tiles start at (258, 48), 16 pixels each, in a 1366x768 window.
start_editor assets/map.txt
sleep 2 # its first frames drawn
for x in $(seq 270 9 760); do xdotool mousemove "$x" 300; sleep 0.01; done
for y in $(seq 300 12 440); do xdotool mousemove 60 "$y"; sleep 0.02; done # the palette
xdotool mousemove 570 500
sleep 0.3
xdotool mousedown 1
sleep 0.05
xdotool mouseup 1 # wall 1 on tile (19, 28)
xdotool mousemove 470 100
shot swept
# A change of the window's size has it drawn whole, at the size it had.
xdotool windowsize "$window" 1200 700
sleep 1
xdotool windowsize "$window" 1366 768
shot whole
stop
different=$(compare -metric AE "$work/swept.png" "$work/whole.png" "$work/difference.png" 2>&1 || true)
[ "$different" = "0" ] || fail "$different pixels differ between the redrawn window and one drawn whole"

# The splitter between the map and the right column, dragged 60 pixels to the left
# (with no recovered work of the first editor to ask about).
export XDG_STATE_HOME="$work/state-2"
start_editor assets/map.txt
sleep 2 # its first frames drawn
xdotool mousemove 778 300
sleep 0.2
xdotool mousedown 1
sleep 0.1
xdotool mousemove 750 300
sleep 0.1
xdotool mousemove 718 300
sleep 0.1
xdotool mouseup 1
sleep 0.5
grep -q '^RightWidth=648$' config/taruk/edit.ini ||
    fail "edit.ini does not keep the right column's width: $(cat config/taruk/edit.ini 2>&1)"
shot dragged
stop
start_editor assets/map.txt
sleep 2 # its first frames drawn
# A click on the splitter where it now is gives it the focus, as the drag did.
xdotool mousemove 718 300 click 1
shot restarted
stop
different=$(compare -metric AE "$work/dragged.png" "$work/restarted.png" "$work/difference.png" 2>&1 || true)
[ "$different" = "0" ] || fail "the next start does not use the remembered layout ($different pixels differ)"
echo "ok"
