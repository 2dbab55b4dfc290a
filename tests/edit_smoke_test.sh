#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The editor end to end under Xvfb: opens a copy of the demo level, paints one tile
# with a click, saves with Ctrl+S and quits with Ctrl+Q. The saved level must differ
# from the original in exactly that tile and pass `taruk-level check`; the preview
# program must have run beside the editor and be gone after it; nothing may be left
# in /dev/shm (and a block left there by a killed client is removed at start).
# Usage: tests/edit_smoke_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: edit_smoke_test.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# A private Xvfb display of the editor's default size, a scratch directory ($work).
export XVFB_SCREEN=1600x900x24
. "$source_dir/tests/scripts/edit_common.sh"

cp -r "$source_dir/assets" "$work/assets"
# The recent list and recovery files of this run stay in the scratch directory.
export XDG_STATE_HOME="$work/state"
# A block left by a client killed before its program attached: a process that has ended.
sh -c 'exit 0' &
dead_pid=$!
wait "$dead_pid"
stale="/dev/shm/taruk-preview-$dead_pid-smoke"
: > "$stale"
original="$source_dir/assets/map.dat"
cd "$work"
# Under the sanitizers the leak check stays off for the editor alone: the system's
# graphics stack (D-Bus, the DRI driver) keeps a few allocations to the end.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$build/taruk-edit" assets/map.dat > editor.log 2>&1 &
editor_pid=$!
editor_pid_seen=$editor_pid

window=$(xdotool search --sync --name '^taruk-edit' | head -n 1)
[ -n "$window" ] || fail "no editor window"
preview_child() { pgrep -P "$editor_pid" -f -- '--preview:' | head -n 1; }
# A sanitizer build takes some seconds to start.
wait_for 300 test -n "$(preview_child)" || fail "the preview program was not started"
child=$(preview_child)
[ ! -e "$stale" ] || { rm -f "$stale"; fail "the stale block of process $dead_pid was not removed"; }
# Attached: the block's name is gone while the editor still runs.
wait_for 300 sh -c "! ls /dev/shm | grep -q 'taruk-preview-$editor_pid-'" ||
    fail "the block's name is still in /dev/shm after the program attached"

# An empty tile well inside the map, with the pencil and wall 1 (the editor's start).
read -r column row < <(python3 "$source_dir/tests/scripts/empty_tile.py" "$original")
# The map's layout in a 1600x900 window: its canvas starts below the menu and the
# panel title, right of the 250-pixel tools column, and shows 20-pixel tiles (658 pixels of canvas / 32).
eval "$(xdotool getwindowgeometry --shell "$window")"
tile=20
x=$((X + 250 + 8 + column * tile + tile / 2))
y=$((Y + 52 + row * tile + tile / 2))
# The title names the file and marks the change until it is saved.
marked() { xdotool getwindowname "$window" | grep -q '^taruk-edit.*assets/map.dat \*$'; }
# On a loaded machine the first click can come before the editor has laid out its
# panels; painting the same tile again changes nothing, so a click is simply repeated.
sleep 1
for _ in 1 2 3 4 5; do
    xdotool mousemove "$x" "$y"
    sleep 0.2
    xdotool click 1
    wait_for 40 marked && break
done
marked || fail "the title does not mark the change: $(xdotool getwindowname "$window")"
# Saving twice writes the same bytes, so Ctrl+S is repeated the same way.
for _ in 1 2 3; do
    xdotool key ctrl+s
    wait_for 50 sh -c "! cmp -s '$original' assets/map.dat" && break
done
! cmp -s "$original" assets/map.dat || fail "Ctrl+S did not save the level"

# Exactly one byte differs: the tile at (column, row), now code 1.
changes=$(cmp -l "$original" assets/map.dat || true)
differences=$(printf '%s\n' "$changes" | grep -c .)
[ "$differences" -eq 1 ] || fail "$differences bytes differ, not 1"
read -r offset old new <<< "$changes"
expected=$((38 + row * 32 + column + 1)) # cmp counts from 1
[ "$offset" -eq "$expected" ] || fail "byte $offset changed, expected the tile ($column, $row) at $expected"
[ "$new" -eq 1 ] || fail "the tile became $new, not 1"
# (Warnings the demo level has on purpose may come first.)
"$build/taruk-level" check assets/map.dat > check.txt || fail "taruk-level check rejects the saved level"
[ "$(tail -n 1 check.txt)" = ok ] || fail "taruk-level check says: $(cat check.txt)"
[ -f assets/map.txt ] || fail "no source saved beside the level"
"$build/taruk-level" build assets/map.txt -o rebuilt.dat || fail "the saved source does not build"
cmp -s rebuilt.dat assets/map.dat || fail "the saved source does not build to the saved level"

wait_for 100 sh -c "xdotool getwindowname $window | grep -q 'map.dat\$'" ||
    fail "the title still marks a change after saving: $(xdotool getwindowname "$window")"
kill -0 "$child" 2> /dev/null || fail "the preview program ended while the editor ran"
xdotool key ctrl+q
wait_for 100 sh -c "! kill -0 $editor_pid 2> /dev/null" || fail "the editor did not quit"
wait "$editor_pid" || fail "the editor exited with $?"
editor_pid=""
wait_for 30 sh -c "! kill -0 $child 2> /dev/null" || fail "the preview program outlived the editor"
! ls /dev/shm | grep -q "taruk-preview-$editor_pid_seen-" || fail "a preview block is left in /dev/shm"

# A level opened by its full path from a folder with no assets/ (as Explorer's "Open
# with" starts the editor): F5 plays it from the root of its level set, where the game
# finds its portals' destinations, its sounds and its pack.
mkdir -p "$work/set" "$work/elsewhere"
cp -r "$source_dir/assets" "$work/set/assets"
cd "$work/elsewhere"
start_editor "$work/set/assets/map.dat"
play_child() { pgrep -P "$editor_pid" -f -- 'playtest.dat' | head -n 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
# The keys go to the window under the pointer: the status line's, where a click does nothing.
xdotool mousemove $((X + 30)) $((Y + HEIGHT - 8))
for _ in 1 2 3 4 5; do
    press F5
    wait_for 30 test -n "$(play_child)" && break
done
played=$(play_child)
[ -n "$played" ] || fail "F5 started no play-test"
played_in=$(readlink "/proc/$played/cwd")
kill "$played" 2> /dev/null || true
[ "$played_in" = "$work/set" ] || fail "the play-test ran in $played_in, not in $work/set"
# The game's window may still stand under the pointer for a moment after its end.
for _ in 1 2 3; do
    xdotool mousemove $((X + 30)) $((Y + HEIGHT - 8))
    ctrl q
    wait_for 50 sh -c "! kill -0 $editor_pid 2> /dev/null" && break
done
kill -0 "$editor_pid" 2> /dev/null && fail "the editor did not quit"
wait "$editor_pid" || fail "the editor exited with $?"
editor_pid=""
echo "ok: tile ($column, $row) painted and saved; preview child $child ran and ended; /dev/shm clean;"
echo "    a level opened by its full path was play-tested from $played_in"
