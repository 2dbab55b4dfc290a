# SPDX-License-Identifier: MIT
# Shared by the windowed tests: a private Xvfb display, a scratch directory, and
# cleanup of both. Source it; it sets $display and $work. Exit code 77 means skipped.
set -euo pipefail
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "Xvfb or xdotool missing: skipped"
    exit 77
fi
work=$(mktemp -d /tmp/taruk-xvfb-test-XXXXXX)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1366x768x24}" -nolisten tcp 3>"$work/display" \
    >/dev/null 2>&1 &
xvfb_pid=$!
# Generous waits: on a loaded two-core machine a server or a window can take seconds.
for _ in $(seq 400); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
display=":$(tr -d '\n' <"$work/display")"
export DISPLAY=$display
export SDL_AUDIODRIVER=dummy

# Waits for the viewer's window and prints its id.
wait_for_window() {
    for _ in $(seq 400); do
        if id=$(xdotool search --name "TARUK ENGINE 3D" 2>/dev/null | head -1) && [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.05
    done
    echo "no window appeared" >&2
    return 1
}
