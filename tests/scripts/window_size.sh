#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's size under Xvfb: --scale N gives 320N x 240N; without it the default
# 1280x960, or the largest whole multiple that fits a smaller screen. (Fullscreen
# needs a window manager, which a bare Xvfb does not have.)
# usage: window_size.sh BUILD_DIR SOURCE_DIR
build=$(realpath "$1")
source_dir=$(realpath "$2")
XVFB_SCREEN=1366x768x24
. "$source_dir/tests/scripts/xvfb_common.sh"
# A second screen, large enough for the default window.
Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>"$work/display-large" >/dev/null 2>&1 &
large_pid=$!
trap 'kill $large_pid 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 400); do
    [ -s "$work/display-large" ] && break
    sleep 0.05
done
large=":$(tr -d '\n' <"$work/display-large")"
cd "$work"

failures=0
check() { # expected geometry, then the options
    local expected=$1
    shift
    "$build/taruk" "$@" 2>/dev/null &
    local pid=$!
    local window
    window=$(wait_for_window)
    # The window may be resized once its frame is known: wait for the size to settle
    # on the expected one, or give up after a few seconds and report what it is.
    local got
    for _ in $(seq 60); do
        sleep 0.1
        got=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
        [ "$got" = "$expected" ] && break
    done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    if [ "$got" = "$expected" ]; then
        echo "ok   $* -> $got"
    else
        echo "FAIL $* -> $got, expected $expected"
        failures=$((failures + 1))
    fi
}
check 960x720 # 1280x960 does not fit 1366x768
check 640x480 --scale 2
check 320x240 --scale 1 --integer-scale --vsync
check 2560x1920 --scale 8 # asked for: larger than the screen, as the user wants
DISPLAY=$large check 1280x960
[ "$failures" -eq 0 ]
