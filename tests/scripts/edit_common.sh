# SPDX-License-Identifier: MIT
# Shared by the editor's windowed tests: the private display of xvfb_common.sh, the
# editor started and stopped, and the keys and clicks as a person gives them. Source it
# after setting $build, $source_dir and XVFB_SCREEN; it sets $editor_pid and $window.
. "$source_dir/tests/scripts/xvfb_common.sh"
editor_pid=""
window=""
stop_editor() {
    if [ -n "$editor_pid" ]; then kill -9 "$editor_pid" 2>/dev/null || true; fi
    cleanup
}
trap stop_editor EXIT
fail() {
    echo "FAIL: $*" >&2
    if command -v import >/dev/null; then
        import -window root "${TMPDIR:-/tmp}/edit-test-failure.png" 2>/dev/null &&
            echo "the screen at the failure: ${TMPDIR:-/tmp}/edit-test-failure.png" >&2
    fi
    exit 1
}
wait_for() { # tenths of a second, then the command
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
# Keys and buttons are held for 50 ms: the editor samples them once a frame (16 ms).
press() {
    xdotool keydown "$1"
    sleep 0.05
    xdotool keyup "$1"
}
ctrl() {
    xdotool keydown ctrl
    press "$1"
    xdotool keyup ctrl
}
click() {
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.05
    xdotool mouseup 1
}
# Starts the editor on LEVEL (from the current directory) and waits for its window.
start_editor() {
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$build/taruk-edit" "$1" >"$work/editor.log" 2>&1 &
    editor_pid=$!
    window=$(xdotool search --sync --name '^taruk-edit' | head -n 1)
    [ -n "$window" ] || fail "no editor window"
}
