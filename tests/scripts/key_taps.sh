#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Quick key taps on the real window under Xvfb: 20 taps of M of 5 ms each, shorter than
# a frame, typed with xdotool while --record runs. Each must be seen by the frame after
# it (the recording then holds 20 separate runs of M), and the minimap ends where 20
# toggles leave it, as a replay of the recording shows.
# usage: key_taps.sh BUILD_DIR SOURCE_DIR
build=$(realpath "$1")
source_dir=$(realpath "$2")
. "$source_dir/tests/scripts/xvfb_common.sh"

cp -r "$source_dir/assets" "$work/"
cd "$work"
"$build/taruk" --record taps.keys 2>stderr.txt &
taruk_pid=$!
window=$(wait_for_window)
xdotool windowfocus --sync "$window"
sleep 0.3
taps=20
for _ in $(seq "$taps"); do
    # One xdotool run for the press and the release, so the 5 ms are not a process start.
    xdotool keydown --delay 0 m sleep 0.005 keyup --delay 0 m
    sleep 0.1
done
sleep 0.2
xdotool key Escape
wait "$taruk_pid"

cat taps.keys
runs=$(grep -v '^#' taps.keys | grep -c '\bM\b' || true)
echo "$runs runs of M for $taps taps"
[ "$runs" -eq "$taps" ] || { echo "taps were lost"; exit 1; }
frames=$(sed -n 's/^# \([0-9]*\) frames; .*/\1/p' taps.keys)
"$build/taruk-replay" --input taps.keys --frames "$frames" --trace trace.txt
tail -1 trace.txt | grep -q ' minimap=1 ' || { echo "20 toggles must leave the minimap shown"; exit 1; }
echo "every tap was a press"
