#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser version with Debian's emscripten into dist/web/: index.html, the
# page script, taruk.js and taruk.wasm (the program) and taruk.data (the demo's assets
# in the page's file system). Serve it with `python3 -m http.server -d dist/web`.
# Kept apart from the CMake build: its own compiler, nothing of it in build/.
# usage: build-web.sh [OUT_DIR]   (default dist/web)
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
out=${1:-dist/web}
work=build-web
jobs=${TARUK_JOBS:-4}

if ! command -v em++ >/dev/null; then
    echo "build-web.sh: em++ is missing (apt-get install emscripten)" >&2
    exit 1
fi
# The JavaScript optimizer runs on node with the modules Debian installs (acorn, ...).
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# No emscripten ports (they are downloaded at build time): the system libraries it builds
# into its cache on first use come from the sources Debian's package ships.

sources=(
    src/engine/*.cpp src/shell/*.cpp src/world/*.cpp src/render/*.cpp src/game/*.cpp
    src/overlay/*.cpp src/scene/*.cpp
    src/platform/posix/paths.cpp src/platform/posix/files.cpp src/platform/posix/data_directory.cpp
    src/platform/web/*.cpp
    tools/replay/replay_args.cpp
)
# The version --version would report: the project's, as the CMake build passes it.
version=$(sed -n 's/^project(taruk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ -f VERSION ]; then version=$(tr -d ' \n' < VERSION); fi
# The project's strict warnings, as the CMake build gives src/ and tools/, less
# -Wunreachable-code: clang 14 for wasm32 flags the big-endian branch of an
# `if constexpr (std::endian::native == ...)`, which the native clang builds do not.
flags=(-std=c++20 -O2 -fno-exceptions -Isrc -Itools -include platform/web/web_compat.h
    -Wall -Wextra -Werror -Wshadow -Wpedantic -Wnon-virtual-dtor -Wcast-qual -Wformat=2
    -Wimplicit-fallthrough -Wmissing-declarations -Wold-style-cast -Wundef -Woverloaded-virtual
    -Wvla -Wshadow-all -Wextra-semi -Wcomma -Wloop-analysis -Wconditional-uninitialized
    -DTARUK_VERSION="\"${version:-unknown}\"")

mkdir -p "$work/obj"
# One object per source, rebuilt when the source, any header or this script is newer.
compile() {
    local src=$1 obj
    obj="$work/obj/$(echo "$src" | tr / _).o"
    if [ -f "$obj" ] && [ ! "$src" -nt "$obj" ] &&
        [ ! "$0" -nt "$obj" ] &&
        [ -z "$(find src tools -name '*.h' -newer "$obj" -print -quit)" ]; then
        return 0
    fi
    em++ "${flags[@]}" -c "$src" -o "$obj"
}
pids=()
failed=0
for s in "${sources[@]}"; do
    compile "$s" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
    fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
if [ "$failed" -ne 0 ]; then
    echo "build-web.sh: the build failed" >&2
    exit 1
fi

# Only the files git tracks under assets/ (the demo), never a user's own levels.
rm -rf "$work/data"
mkdir -p "$work/data"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files assets | grep -v '\.txt$' | while read -r f; do
        mkdir -p "$work/data/$(dirname "$f")"
        cp "$f" "$work/data/$f"
    done
else
    cp -r assets "$work/data/"
fi

rm -rf "$out"
mkdir -p "$out"
objs=()
for s in "${sources[@]}"; do objs+=("$work/obj/$(echo "$s" | tr / _).o"); done
em++ "${objs[@]}" -O2 -o "$out/taruk.js" \
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 \
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString \
    -sEXPORTED_FUNCTIONS=_main,_malloc \
    --preload-file "$work/data/assets@/assets"
cp src/platform/web/index.html src/platform/web/taruk_page.js "$out/"
cp data/taruk.png "$out/icon.png"

size=$(cat "$out/taruk.js" "$out/taruk.wasm" | gzip -9 | wc -c)
echo "build-web.sh: wrote $out (taruk.wasm and taruk.js: $size bytes with gzip)"
