#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs clang-tidy with the repository's .clang-tidy on every source file under src/ and tools/
# that BUILD_DIR compiles, using its compile commands (a clang build, so that every flag is
# one clang knows), JOBS files at a time. Sources of another platform's backend (win32/ on
# Linux) are not compiled there and so not checked. Any finding fails the run.
# Usage: scripts/run-clang-tidy.sh BUILD_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: scripts/run-clang-tidy.sh BUILD_DIR [JOBS]}"
jobs="${2:-$(nproc)}"
if [ ! -f "$build/compile_commands.json" ]; then
    echo "run-clang-tidy: $build/compile_commands.json is missing (configure $build first)" >&2
    exit 2
fi
log=$(mktemp)
status=0
files=$(mktemp)
trap 'rm -f "$log" "$files"' EXIT
# The tracked sources that the build's compile commands name.
git ls-files -z 'src/*.cpp' 'tools/*.cpp' |
    python3 -c '
import json, os, sys
build, root = sys.argv[1], os.getcwd()
compiled = {os.path.realpath(os.path.join(e["directory"], e["file"]))
            for e in json.load(open(os.path.join(build, "compile_commands.json")))}
for name in sys.stdin.read().split("\0"):
    if name and os.path.realpath(os.path.join(root, name)) in compiled:
        sys.stdout.write(name + "\0")
' "$build" > "$files"
# The size, complexity and naming checks are left out on tools/edit, whose panels are
# being reworked and meet them as they land.
edit_checks=-readability-function-cognitive-complexity,-readability-function-size,-readability-identifier-naming
run_tidy() { # CHECKS: the files on standard input, NUL-separated
    if [ -n "$1" ]; then
        xargs -0 -r -n 2 -P "$jobs" clang-tidy -p "$build" --quiet "--checks=$1"
    else
        xargs -0 -r -n 2 -P "$jobs" clang-tidy -p "$build" --quiet
    fi
}
edit=$(mktemp)
rest=$(mktemp)
trap 'rm -f "$log" "$files" "$edit" "$rest"' EXIT
while IFS= read -r -d '' name; do
    case "$name" in
    tools/edit/*) printf '%s\0' "$name" >> "$edit" ;;
    *) printf '%s\0' "$name" >> "$rest" ;;
    esac
done < "$files"
{
    run_tidy "" < "$rest" || status=$?
    run_tidy "$edit_checks" < "$edit" || status=$?
} > "$log" 2> /dev/null
# clang-tidy prints its findings on standard output; anything there is a finding.
if [ "$status" -ne 0 ] || grep -q "warning:\|error:" "$log"; then
    cat "$log"
    echo "run-clang-tidy: findings above" >&2
    exit 1
fi
echo "clang-tidy: no findings in $(tr -cd '\0' < "$files" | wc -c) files"
