#!/usr/bin/env bash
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
# being reworked and meet them as they land; the size and complexity checks are left
# out on the files below, each named with its functions still to be split into steps.
# Take a file off the list when its functions are split.
edit_checks=-readability-function-cognitive-complexity,-readability-function-size,-readability-identifier-naming
pending_checks=-readability-function-cognitive-complexity,-readability-function-size
pending=(
    src/preview/preview_request.cpp       # TakePreviewRequest
    src/shell/program_options.cpp         # ParseProgramOptions
    tools/common/image_io.cpp             # DecodeBmp
    tools/common/level_text_parse.cpp     # Tokenize, Parser::Header, Parser::Event, Parser::Run
    tools/preview/preview_main.cpp        # ParseOptions, Run
    tools/replay/replay_args.cpp          # ParseReplayArguments
)
run_tidy() { # CHECKS: the files on standard input, NUL-separated
    if [ -n "$1" ]; then
        xargs -0 -r -n 2 -P "$jobs" clang-tidy -p "$build" --quiet "--checks=$1"
    else
        xargs -0 -r -n 2 -P "$jobs" clang-tidy -p "$build" --quiet
    fi
}
is_pending() {
    local f
    for f in "${pending[@]}"; do [ "$f" = "$1" ] && return 0; done
    return 1
}
edit=$(mktemp)
later=$(mktemp)
rest=$(mktemp)
trap 'rm -f "$log" "$files" "$edit" "$later" "$rest"' EXIT
while IFS= read -r -d '' name; do
    case "$name" in
    tools/edit/*) printf '%s\0' "$name" >> "$edit" ;;
    *) if is_pending "$name"; then printf '%s\0' "$name" >> "$later"; else printf '%s\0' "$name" >> "$rest"; fi ;;
    esac
done < "$files"
{
    run_tidy "" < "$rest" || status=$?
    run_tidy "$edit_checks" < "$edit" || status=$?
    run_tidy "$pending_checks" < "$later" || status=$?
} > "$log" 2> /dev/null
# clang-tidy prints its findings on standard output; anything there is a finding.
if [ "$status" -ne 0 ] || grep -q "warning:\|error:" "$log"; then
    cat "$log"
    echo "run-clang-tidy: findings above" >&2
    exit 1
fi
echo "clang-tidy: no findings in $(tr -cd '\0' < "$files" | wc -c) files"
