#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzzers, the windowed checks
# and the renderer's instruction counts (valgrind) need; with "viewer", only what
# building and running the viewer needs (the compiler, CMake, SDL2 and SDL2_mixer).
# Does nothing when every package is present.
# usage: install-deps.sh [viewer]
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libsdl2-dev libsdl2-mixer-dev
)
if [ "${1:-}" != "viewer" ]; then
    packages+=(
        git
        libgtest-dev libbenchmark-dev
        libpng-dev
        clang libclang-rt-dev clang-format clang-tidy lld
        xvfb xdotool imagemagick
        libimgui-dev libstb-dev fonts-dejavu-core
        valgrind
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
