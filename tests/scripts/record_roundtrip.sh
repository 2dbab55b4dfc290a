#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A session of the real window under Xvfb, driven by xdotool and recorded with
# --record, replayed with taruk-replay: the replay must end in the same state as the
# session (the fps field aside, which depends on the real clock).
# usage: record_roundtrip.sh BUILD_DIR SOURCE_DIR
build=$(realpath "$1")
source_dir=$(realpath "$2")
. "$source_dir/tests/scripts/xvfb_common.sh"

cp -r "$source_dir/assets" "$work/"
cd "$work"
"$build/taruk" --record session.keys 2>stderr.txt &
taruk_pid=$!
window=$(wait_for_window)
xdotool windowfocus --sync "$window"
sleep 0.3
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; sleep 0.1; }
# A key must be held across a frame's sample (16 ms) to count, as on any keyboard.
hold w 0.7
hold Right 0.4
hold m 0.1
hold shift+w 0.4
hold Left 0.3
hold e 0.1
hold c 0.1
sleep 0.8
hold Tab 0.1
hold s 0.3
xdotool key Escape
wait "$taruk_pid"

cat session.keys
frames=$(sed -n 's/^# \([0-9]*\) frames; .*/\1/p' session.keys)
expected=$(sed -n 's/^# last frame: //p' session.keys | sed 's/ fps=[0-9]*//')
[ -n "$frames" ] && [ -n "$expected" ] || { echo "the recording has no closing lines"; exit 1; }
grep -q '^[0-9-]* .*W' session.keys || { echo "no W frames recorded"; exit 1; }

# More frames than recorded: the ESC of the last frame must end the replay there.
"$build/taruk-replay" --input session.keys --frames $((frames + 100)) --trace trace.txt
replayed=$(wc -l <trace.txt)
actual=$(tail -1 trace.txt | sed 's/ fps=[0-9]*//')
echo "session: $expected"
echo "replay:  $actual"
[ "$replayed" -eq "$frames" ] || { echo "replay ran $replayed frames, session $frames"; exit 1; }
[ "$actual" = "$expected" ] || { echo "the replay ends elsewhere"; exit 1; }
echo "round trip of $frames frames: same final state"
