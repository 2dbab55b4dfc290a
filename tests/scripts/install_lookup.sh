#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and runs the installed taruk-replay from a
# directory without assets/: it must find the installed demo (not fall back to the
# built-in level) and leave its output in the current directory. Also checks what the
# install holds: the git-tracked demo files only, the man pages, the desktop entry.
# usage: install_lookup.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d /tmp/taruk-install-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
    echo "FAIL: $*"
    exit 1
}
for f in share/taruk/assets/map.dat share/man/man6/taruk.6 share/man/man1/taruk-replay.1 \
    share/man/man1/taruk-level.1 share/man/man1/taruk-pack.1 share/man/man1/taruk-preview.1 \
    share/applications/taruk.desktop share/icons/hicolor/256x256/apps/taruk.png \
    share/doc/taruk/README.md share/doc/taruk/docs/level-format.md bin/taruk-replay; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
if command -v git >/dev/null && [ -e "$source_dir/.git" ]; then
    tracked=$(git -C "$source_dir" ls-files assets | sort)
    installed=$(cd "$prefix/share/taruk" && find assets -type f | sort)
    [ "$tracked" = "$installed" ] || fail "installed assets differ from the tracked ones:
$(diff <(echo "$tracked") <(echo "$installed"))"
fi

# The same first frame as from the source tree, where assets/ is the working directory's.
expected=$(cd "$source_dir" && "$build/taruk-replay" --frames 3 --trace - 2>/dev/null | tail -1)
mkdir "$work/elsewhere"
cd "$work/elsewhere"
echo "2 F12" >keys.txt
"$prefix/bin/taruk-replay" --frames 3 --input keys.txt --trace trace.txt 2>stderr.txt
[ ! -s stderr.txt ] || fail "messages from the installed run: $(cat stderr.txt)"
[ "$(tail -1 trace.txt)" = "$expected" ] || fail "installed run: $(tail -1 trace.txt), expected $expected"
[ -s screenshot.bmp ] || fail "the screenshot is not in the working directory"
if [ -x "$prefix/bin/taruk" ]; then
    "$prefix/bin/taruk" --version | grep -q "^taruk " || fail "installed taruk --version"
fi
echo "installed program finds its data from $(pwd)"
