#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the level editor costs under Xvfb with software OpenGL (as on the CI machine):
# the CPU of taruk-edit while the mouse moves over the map 50 times a second, while
# idle, and the time from a click that paints a tile to a shown 3D frame with it
# (taruk-edit writes that one itself when TARUK_EDIT_LATENCY_LOG names a file).
# Usage: scripts/bench-edit-hover.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
[ -x "$build/taruk-edit" ] || { echo "no $build/taruk-edit: build first" >&2; exit 1; }
command -v Xvfb > /dev/null && command -v xdotool > /dev/null ||
    { echo "needs Xvfb and xdotool" >&2; exit 1; }

work=$(mktemp -d /tmp/taruk-bench-edit-XXXXXX)
xvfb_pid=""
editor_pid=""
cleanup() {
    [ -n "$editor_pid" ] && kill -9 "$editor_pid" 2> /dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1600x900x24}" -nolisten tcp 3> "$work/display" \
    > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 400); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(tr -d '\n' < "$work/display")"
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export TARUK_EDIT_LATENCY_LOG="$work/latency.log"

cp -r assets "$work/assets"
cd "$work"
"$build/taruk-edit" assets/map.dat > editor.log 2>&1 &
editor_pid=$!
xdotool search --sync --name '^taruk-edit' > /dev/null
sleep 2

ticks=$(getconf CLK_TCK)
# The editor's user and system time in clock ticks, all its threads.
cpu() { awk '{ print $14 + $15 }' "/proc/$editor_pid/stat"; }
# measure SECONDS COMMAND...: percent of one core the editor used while COMMAND ran.
measure() {
    local before after start end
    before=$(cpu)
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    after=$(cpu)
    awk -v b="$before" -v a="$after" -v s="$start" -v e="$end" -v t="$ticks" \
        'BEGIN { printf "%.1f", (a - b) / t / (e - s) * 100 }'
}

# The map's tiles are at x 258-898, y 48-688 of the usual 1600x900 window: the path
# sweeps rows of it 4 pixels a move, 50 moves a second, in one xdotool run.
moves=$((seconds * 50))
path=()
x=300
y=150
dx=4
for _ in $(seq "$moves"); do
    path+=(mousemove "$x" "$y" sleep 0.02)
    x=$((x + dx))
    if [ "$x" -gt 850 ] || [ "$x" -lt 300 ]; then
        dx=$((-dx))
        y=$((y + 20))
        [ "$y" -gt 650 ] && y=150
    fi
done

xdotool mousemove 1590 890
sleep 1
idle=$(measure sleep "$seconds")
hover=$(measure xdotool "${path[@]}")

# Clicks with the pencil on one tile, codes 1 and 2 in turn, so that each one paints.
xdotool key p
for i in $(seq 20); do
    xdotool mousemove 590 250
    sleep 0.1
    xdotool key $((i % 2 + 1))
    sleep 0.1
    xdotool click 1
    sleep 0.3
done
sleep 0.5
touch latency.log
latency=$(sort -n latency.log | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "not measured (a taruk-edit without TARUK_EDIT_LATENCY_LOG)"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.1f ms, min %.1f, max %.1f, %d clicks", m, v[1], v[NR], NR }')

echo "idle: $idle% of a core"
echo "hover, 50 moves a second: $hover% of a core"
echo "click to the 3D view: $latency"
