#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the README's pictures of the level editor into docs/: taruk-edit on a copy
# of the demo level under Xvfb, driven with xdotool and captured with ImageMagick.
# Needs a build with taruk-edit, Xvfb, xdotool and ImageMagick.
# Usage: scripts/make-editor-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build}" && pwd)
[ -x "$build/taruk-edit" ] || { echo "no $build/taruk-edit: build first" >&2; exit 1; }
work=$(mktemp -d)
xvfb_pid=""
editor_pid=""
cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2> /dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The editor's recovery files and remembered layout stay in the scratch directory.
export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
# No time stamps in the files, so that pictures that did not change stay the same bytes.
png=(-strip -define png:exclude-chunks=date,time)

# start_display SIZE: a private Xvfb of that size (the server picks a free display
# number and writes it to fd 3); stop_display ends the editor and the server again.
start_display() {
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3> "$work/display" > /dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 400); do [ -s "$work/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(tr -d '\n' < "$work/display")"
    for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done
}
stop_display() {
    if [ -n "$editor_pid" ]; then
        kill -9 "$editor_pid"
        wait "$editor_pid" 2> /dev/null || true
        editor_pid=""
    fi
    kill "$xvfb_pid" 2> /dev/null || true
    wait "$xvfb_pid" 2> /dev/null || true
    xvfb_pid=""
}

start_display 1600x900

cp -r assets "$work/assets"
cd "$work"
"$build/taruk-edit" assets/map.dat > editor.log 2>&1 &
editor_pid=$!
xdotool search --sync --name '^taruk-edit' > /dev/null
sleep 1.5

# shot NAME: the whole window as docs/NAME.png, the mouse parked out of the way.
shot() {
    xdotool mousemove 1590 890
    sleep 0.4
    import -window root "${png[@]}" "$root/docs/$1.png"
    echo "docs/$1.png"
}
click() {
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool click 1
    sleep 0.3
}

# The camera moved into the first hall and turned a little with the camera tool.
xdotool key c
sleep 0.2
xdotool mousemove 520 250 mousedown 1
sleep 0.2
xdotool mousemove 600 170
sleep 0.2
xdotool mouseup 1
sleep 0.2
xdotool key p
click 955 563 # the Scene tab

# The timeline's cursor at tick 158: the 3D view shows the demo's opening at that tick
# as the viewer does, with its caption; the camera move picked on the ruler (event 9) is
# the brighter line of the scene's camera path on the map.
click 1074 801
click 1185 820
shot editor-scene
click 1233 775 # the 3D view back on the camera

# A wall painted over the start tile: the checks name the broken rule, and a click on
# it selects the start pose on the map.
click 308 122
sleep 0.3
click 60 735 # the first check in the list
shot editor

# The level is changed and unsaved, so the editor would ask; it is simply stopped.
stop_display

# The layout on common screens: the editor filling a screen of each size, the demo level
# as it opens, the mouse over a tile of the map.
for size in 1366x768 1920x1080; do
    width=${size%x*}
    height=${size#*x}
    start_display "$size"
    XDG_STATE_HOME="$work/state-$size" XDG_CONFIG_HOME="$work/config-$size" \
        "$build/taruk-edit" assets/map.dat > editor.log 2>&1 &
    editor_pid=$!
    window=$(xdotool search --sync --name '^taruk-edit' | head -1)
    xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
    sleep 1.5
    xdotool mousemove $((width / 4)) $((height / 3))
    sleep 0.5
    import -window root "${png[@]}" "$root/docs/editor-$size.png"
    echo "docs/editor-$size.png"
    stop_display
done

# The World panel (F6) over the demo's levels, the mouse on the portal that leads to the
# missing level, so that its reason shows.
start_display 1600x900
XDG_STATE_HOME="$work/state-world" XDG_CONFIG_HOME="$work/config-world" \
    "$build/taruk-edit" assets/map.dat > editor.log 2>&1 &
editor_pid=$!
xdotool search --sync --name '^taruk-edit' > /dev/null
sleep 1.5
xdotool mousemove 500 400 key F6
sleep 0.8
xdotool mousemove 553 254
sleep 0.6
import -window root "${png[@]}" "$root/docs/editor-world.png"
echo "docs/editor-world.png"
stop_display
