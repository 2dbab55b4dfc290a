#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The editor's select tool with the mouse, under Xvfb, on a copy of the demo level: S,
# a drag over the 3 x 3 block "888/8.8/888" on (25..27, 16..18) and Ctrl+C (its rows
# must be on the system clipboard, read back with xclip), Ctrl+V and a click on
# (10, 17); a drag inside the pasted selection carries it to (14, 17); rows another
# program put on the clipboard paste with Ctrl+V and a click on (3, 20). Each step is
# saved with Ctrl+S, and `taruk-level dump` of the saved level must show the map as
# expected, every other tile as it was.
# usage: edit_select.sh BUILD_DIR SOURCE_DIR
build=$(realpath "$1")
source_dir=$(realpath "$2")
export XVFB_SCREEN=1600x900x24
. "$source_dir/tests/scripts/edit_common.sh"
if ! command -v xclip > /dev/null; then
    echo "xclip missing: skipped"
    exit 77
fi
# The centre of map tile (column, row) in a 1600x900 window: the canvas starts right
# of the 250-pixel tools column and below the menu and the panel's title, 20 px a tile.
at() {
    xdotool mousemove $((X + 250 + 8 + $1 * 20 + 10)) $((Y + 52 + $2 * 20 + 10))
    sleep 0.1
}
# A drag with the left button from one tile to another, through the tiles between.
drag() {
    at "$1" "$2"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    at $((($1 + $3) / 2)) $((($2 + $4) / 2))
    at "$3" "$4"
    sleep 0.1
    xdotool mouseup 1
    sleep 0.1
}
click() {
    at "$1" "$2"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.05
    xdotool mouseup 1
}
clipboard() { xclip -o -selection clipboard 2> /dev/null; }
# The map rows of a level file, one line each.
map_rows() {
    "$build/taruk-level" dump "$1" | awk '/^map$/ { on = 1; next } on && NF == 0 { exit } on'
}
# The saved map is the original one with the rows given (COLUMN ROW TEXT, '/' between
# rows) written over it.
expected_rows() {
    python3 - "$work/original-rows.txt" "$@" << 'PY'
import sys
rows = [list(line.rstrip("\n")) for line in open(sys.argv[1])]
args = sys.argv[2:]
for i in range(0, len(args), 3):
    column, row, text = int(args[i]), int(args[i + 1]), args[i + 2]
    for dr, part in enumerate(text.split("/")):
        for dc, ch in enumerate(part):
            rows[row + dr][column + dc] = ch
print("\n".join("".join(r) for r in rows))
PY
}
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
map_is() { [ "$(map_rows assets/map.dat 2> /dev/null)" = "$1" ]; }
saved_as() { # Ctrl+S, and the saved level's map is $1
    ctrl s
    wait_for 50 map_is "$1"
}

export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
cp -r "$source_dir/assets" "$work/assets"
cd "$work"
map_rows assets/map.dat > original-rows.txt
[ "$(sed -n 17p original-rows.txt | cut -c26-28)" = 888 ] ||
    fail "the demo level no longer has the block 888 on (25..27, 16)"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$build/taruk-edit" assets/map.txt > editor.log 2>&1 &
editor_pid=$!
window=$(xdotool search --sync --name '^taruk-edit' | head -n 1)
[ -n "$window" ] || fail "no editor window"
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1

# Select and copy; on a loaded machine the first keys may come before the panels are
# laid out, and marking the same rectangle again changes nothing.
for _ in 1 2 3 4 5; do
    press s
    drag 25 16 27 18
    ctrl c
    wait_for 20 clipboard_is $'888\n8.8\n888' && break
done
[ "$(clipboard)" = $'888\n8.8\n888' ] ||
    fail "the system clipboard does not hold the selection's rows: '$(clipboard)'"

ctrl v
sleep 0.2
click 10 17
saved_as "$(expected_rows 10 17 '888/8.8/888')" ||
    fail "the pasted block is not on (10, 17) in the saved level"

# The pasted block is the selection: a drag inside it carries it 4 tiles right.
drag 11 18 15 18
saved_as "$(expected_rows 14 17 '888/8.8/888')" ||
    fail "the dragged selection is not on (14, 17) in the saved level"

# Rows another program copied: they paste as tiles.
printf '9.9\n.9.\n' | xclip -selection clipboard 2> /dev/null
ctrl v
sleep 0.2
click 3 20
saved_as "$(expected_rows 14 17 '888/8.8/888' 3 20 '9.9/.9.')" ||
    fail "the rows from the clipboard are not on (3, 20) in the saved level"

"$build/taruk-level" check assets/map.dat > check.txt || fail "taruk-level check rejects the level"
ctrl q
wait_for 100 sh -c "! kill -0 $editor_pid 2> /dev/null" || fail "the editor did not quit"
editor_pid=""
echo "ok: a selection dragged, copied, pasted, moved, and rows from the clipboard pasted"
