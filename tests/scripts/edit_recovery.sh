#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The editor killed with unsaved work: a tile painted, 6 s later kill -9. The next start
# on the same level offers the recovered work; restoring it (R) and saving (Ctrl+S) gives
# the level with that tile, and the recovery file is gone after the save.
# usage: edit_recovery.sh BUILD_DIR SOURCE_DIR
build=$(realpath "$1")
source_dir=$(realpath "$2")
export XVFB_SCREEN=1600x900x24
. "$source_dir/tests/scripts/edit_common.sh"
title() { xdotool getwindowname "$window"; }
marked() { title | grep -q ' \*$'; }

export XDG_STATE_HOME="$work/state"
cp -r "$source_dir/assets" "$work/assets"
cd "$work"
original=assets/map.dat
column=12 row=26 # an empty tile away from the walls
tile=20          # the map's layout in a 1600x900 window, as in the smoke test
start_editor assets/map.txt
eval "$(xdotool getwindowgeometry --shell "$window")"
x=$((X + 250 + 8 + column * tile + tile / 2))
y=$((Y + 52 + row * tile + tile / 2))
sleep 1
for _ in 1 2 3 4 5; do
    click "$x" "$y"
    wait_for 40 marked && break
done
marked || fail "the paint did not mark the level changed: $(title)"
sleep 6
ls state/taruk/recovery/* > /dev/null 2>&1 || fail "no recovery file 6 s after the change"
kill -9 "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=""
cmp -s "$source_dir/assets/map.dat" assets/map.dat || fail "the killed editor changed map.dat"

start_editor assets/map.txt
sleep 1
marked && fail "the level shows as changed before the recovery was restored"
for _ in 1 2 3; do
    press r
    wait_for 30 marked && break
done
marked || fail "R did not restore the recovered work: $(title)"
for _ in 1 2 3; do
    xdotool keydown ctrl
    press s
    xdotool keyup ctrl
    wait_for 50 sh -c "! cmp -s '$source_dir/assets/map.dat' assets/map.dat" && break
done
changes=$(cmp -l "$source_dir/assets/map.dat" assets/map.dat || true)
[ "$(printf '%s\n' "$changes" | grep -c .)" -eq 1 ] || fail "not one byte changed: $changes"
read -r offset old new <<< "$changes"
[ "$offset" -eq $((38 + row * 32 + column + 1)) ] && [ "$new" -eq 1 ] ||
    fail "byte $offset became $new, expected tile ($column, $row) = 1"
wait_for 30 sh -c '! ls state/taruk/recovery/* > /dev/null 2>&1' ||
    fail "the recovery file is still there after the save"
xdotool keydown ctrl
press q
xdotool keyup ctrl
wait_for 100 sh -c "! kill -0 $editor_pid 2> /dev/null" || fail "the editor did not quit"
editor_pid=""
echo "ok: tile ($column, $row) recovered after kill -9 and saved; the recovery file removed"
