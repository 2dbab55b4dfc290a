#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Replays the same sessions with two builds and fails unless every trace line and every
# dumped frame is byte-identical. Use it before and after a change that must not alter
# what the program does.
#
#   scripts/compare-replay.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR [FRAMES] [SCRIPTS]
#
# The sessions: the demo levels, the built-in level (a missing level falls back to it)
# and random levels, each with a fixed walk and SCRIPTS random key scripts (default 4) of
# FRAMES frames (default 900). Every frame is traced; every 7th frame is dumped, plus the
# last. Standard output, traces, frames and screenshots must match; a difference on
# standard error is only shown. Needs python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
frames=${3:-900}
scripts=${4:-4}
for b in "$before" "$after"; do
    if [ ! -x "$b/taruk-replay" ] || [ ! -x "$b/taruk-level" ]; then
        echo "compare-replay: $b has no taruk-replay and taruk-level" >&2
        exit 2
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
cp -r "$root/assets" "$work/run/assets"
gen="$root/scripts/random_session.py"

levels=(map.dat gallery.dat no-such-level.dat)
for seed in 1 2 3; do
    python3 "$gen" level "$seed" > "$work/random$seed.txt"
    "$before/taruk-level" build --no-check "$work/random$seed.txt" -o "$work/run/assets/random$seed.dat" > /dev/null
    levels+=("random$seed.dat")
done

# A walk that turns, opens doors, plays and skips a scene, shows the minimap and takes
# a screenshot: the same for every level.
cat > "$work/walk.keys" <<'KEYS'
0-40 W
41-60 LEFT
61 E
62-120 W+SHIFT
121 M
122-200 RIGHT+W
201 C
230 TAB
240 C
241-420 UP
421 F12
422-500 A
501-560 D+SPACE
561 E
562-700 W
KEYS
dump=$(seq -s, 0 7 "$((frames - 1))"),$((frames - 1))

failures=0
sessions=0
for level in "${levels[@]}"; do
    inputs=("$work/walk.keys")
    for s in $(seq 1 "$scripts"); do
        python3 "$gen" keys "$((s * 7919 + ${#level}))" "$frames" > "$work/keys-$level-$s"
        inputs+=("$work/keys-$level-$s")
    done
    for input in "${inputs[@]}"; do
        for side in before after; do
            build=$before
            [ "$side" = after ] && build=$after
            out="$work/$side"
            rm -rf "$out" && mkdir -p "$out"
            (cd "$work/run" && "$build/taruk-replay" --frames "$frames" --input "$input" \
                --trace "$out/trace" --dump "$dump" --out "$out" "$level" > "$out/stdout" 2> "$out/stderr")
            # Screenshots land in the working directory: compare them too.
            if [ -f "$work/run/screenshot.bmp" ]; then mv "$work/run/screenshot.bmp" "$out/"; fi
        done
        sessions=$((sessions + 1))
        # Messages on standard error are not part of what the program draws or writes:
        # a difference there is shown, not counted.
        if ! cmp -s "$work/before/stderr" "$work/after/stderr"; then
            echo "note: standard error differs for $level with $(basename "$input"):"
            diff "$work/before/stderr" "$work/after/stderr" | head -4 | sed 's/^/    /' || true
        fi
        if ! diff -rq --exclude=stderr "$work/before" "$work/after" > /dev/null; then
            failures=$((failures + 1))
            echo "DIFFERENT: $level with $(basename "$input")"
            diff -rq --exclude=stderr "$work/before" "$work/after" | head -5
            cmp "$work/before/trace" "$work/after/trace" | head -1 || true
        fi
    done
done
echo "compare-replay: $sessions sessions of $frames frames, $failures different"
[ "$failures" -eq 0 ]
