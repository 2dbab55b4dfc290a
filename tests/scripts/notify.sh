#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# --notify under Xvfb: what the start reports (a level that cannot be loaded) in one
# message box once the window is open, a later message (a screenshot that cannot be
# written) in the window's title for 5 seconds; standard error gets every line as ever.
# usage: notify.sh BUILD_DIR SOURCE_DIR
build=$(realpath "$1")
source_dir=$(realpath "$2")
. "$source_dir/tests/scripts/xvfb_common.sh"

cp -r "$source_dir/assets" "$work/"
mkdir "$work/screenshot.bmp" # F12 cannot write there
cd "$work"
title="TARUK ENGINE 3D - Retro Raycaster [Pure x86 Assembly]"
"$build/taruk" --notify nosuch.dat 2>stderr.txt &
taruk_pid=$!
box=""
for _ in $(seq 200); do
    # xdotool does not match the box's UTF-8 WM_NAME; xwininfo lists it.
    box=$(xwininfo -root -tree | awk '$2 == "\"TARUK\":" {print $1; exit}') || true
    [ -n "$box" ] && break
    sleep 0.05
done
[ -n "$box" ] || { echo "no message box (on a bare X server SDL draws it with xfonts-base)"; exit 1; }
grep -q "^taruk: cannot load level 'nosuch.dat'" stderr.txt || { echo "stderr lost the line"; exit 1; }
xdotool windowfocus "$box"
sleep 0.3
xdotool key Return
window=$(wait_for_window)
xdotool windowfocus "$window"
sleep 0.5
xdotool keydown F12
sleep 0.1
xdotool keyup F12
shown=""
for _ in $(seq 40); do
    shown=$(xdotool getwindowname "$window")
    [ "$shown" != "$title" ] && break
    sleep 0.05
done
# The same line standard error got.
expected="$(sed -n 's/^taruk: \(cannot write screenshot\)/\1/p' stderr.txt | head -1) - $title"
[ "$shown" = "$expected" ] || { echo "title '$shown', expected '$expected'"; exit 1; }
sleep 5.3
shown=$(xdotool getwindowname "$window")
[ "$shown" = "$title" ] || { echo "after 5 s the title is still '$shown'"; exit 1; }
xdotool key Escape
wait "$taruk_pid"
echo "--notify: the start's message in a box, F12's in the title for 5 seconds"
