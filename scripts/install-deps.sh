#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the tests, the fuzzers, the windowed checks
# and the renderer's instruction counts (valgrind) need. With a group name, only that
# group: "viewer" is what building and running the viewer needs (the compiler, CMake,
# SDL2 and SDL2_mixer); "windows-package" what cross-compiling and zipping the Windows
# programs needs; "windows-tests" what testing them under Wine needs besides the rest;
# "deb-package" everything besides what building and checking the Debian package needs;
# "web" what building the browser version and testing it in chromium needs.
# Does nothing when every package is present.
# usage: install-deps.sh [viewer | windows-package | windows-tests | deb-package | web]
set -euo pipefail

group=${1:-all}
packages=(
    cmake g++ make pkg-config
    libsdl2-dev libsdl2-mixer-dev
)
case "$group" in
all | viewer) ;;
deb-package) packages+=(dpkg-dev binutils python3 lintian desktop-file-utils) ;;
windows-package) # dpkg-dev: dpkg-source, for the editor's library sources
    packages=(cmake make g++-mingw-w64-x86-64-posix zip nsis git dpkg-dev) ;;
windows-tests)
    packages+=(g++-mingw-w64-x86-64-posix wine wine64 googletest xvfb xdotool x11-utils
        imagemagick zip unzip nsis icoutils
        dpkg-dev) # dpkg-source, for scripts/fetch-windows-sources.sh
    ;;
web)
    packages+=(git emscripten node-acorn nodejs chromium python3)
    # A nodejs from elsewhere brings its own npm, which Debian's npm cannot sit beside.
    if ! command -v npm >/dev/null; then packages+=(npm); fi
    ;;
*)
    echo "install-deps.sh: unknown group '$group' (viewer, windows-package, windows-tests," \
        "deb-package, web)" >&2
    exit 2
    ;;
esac
if [ "$group" = all ] || [ "$group" = deb-package ]; then
    packages+=(
        git
        libgtest-dev libbenchmark-dev
        libpng-dev
        clang libclang-rt-dev clang-format clang-tidy lld
        xvfb xdotool imagemagick
        xclip # the system clipboard in the editor's select test
        xfonts-base # the fonts of SDL's message box (taruk --notify) on a bare X server
        libimgui-dev libstb-dev fonts-dejavu-core
        valgrind
        graphviz
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
