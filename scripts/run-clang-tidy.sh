#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy on every source file under src/ and tools/,
# using the compile commands of BUILD_DIR (a clang build, so that every flag is one
# clang knows), JOBS files at a time. Any finding fails the run.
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
trap 'rm -f "$log"' EXIT
status=0
git ls-files -z 'src/*.cpp' 'tools/*.cpp' |
    xargs -0 -n 2 -P "$jobs" clang-tidy -p "$build" --quiet > "$log" 2> /dev/null || status=$?
# clang-tidy prints its findings on standard output; anything there is a finding.
if [ "$status" -ne 0 ] || grep -q "warning:\|error:" "$log"; then
    cat "$log"
    echo "run-clang-tidy: findings above" >&2
    exit 1
fi
echo "clang-tidy: no findings in $(git ls-files 'src/*.cpp' 'tools/*.cpp' | wc -l) files"
