#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the project's version, read from the project() line of CMakeLists.txt: the one
# place it is written. The packaging and release scripts take it from here.
# usage: version.sh
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(taruk VERSION \([0-9][0-9]*\.[0-9][0-9]*\.[0-9][0-9]*\)[ )].*/\1/p' \
    CMakeLists.txt)
if [ "$(printf '%s\n' "$version" | grep -c .)" -ne 1 ]; then
    echo "version.sh: no single 'project(taruk VERSION X.Y.Z ...)' line in CMakeLists.txt" >&2
    exit 1
fi
echo "$version"
