#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows programs (build-win/, cross-compiled with mingw-w64) and writes
# dist/taruk-windows-x64.zip: the viewer, the level editor and the four tools (the
# editor's SDL2 and Dear ImGui from Debian's sources, which scripts/fetch-windows-sources.sh
# fetches when they are not there yet), the demo's assets/ (with an empty
# textures\ folder and its README for texture packs), README.txt for Windows users, the
# licence, the level-format and font documents and an example key script; then
# dist/taruk-setup.exe, the same files as a per-user installer (NSIS). Every file is
# dated from the last commit (or SOURCE_DATE_EPOCH), so the archive's contents do not
# depend on when it was made.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh windows-package

jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi
programs=(taruk taruk-edit taruk-replay taruk-level taruk-pack taruk-preview)
bash scripts/fetch-windows-sources.sh >/dev/null
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
    >/dev/null
cmake --build build-win -j "$jobs" --target "${programs[@]}"

epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
version=$(sed -n 's/^project(taruk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || {
    echo "package-windows.sh: no project version in CMakeLists.txt" >&2
    exit 1
}

name=taruk-windows-x64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
package=$stage/$name
mkdir -p "$package"
for p in "${programs[@]}"; do
    cp "build-win/$p.exe" "$package/$p.exe"
done
# The demo: levels with their sources and sounds (git's list, so no local leftovers).
git ls-files -z assets | while IFS= read -r -d '' f; do
    mkdir -p "$package/$(dirname "$f")"
    cp "$f" "$package/$f"
done
# Text for Notepad, with CR LF line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf data/windows-readme.txt "$package/README.txt"
crlf LICENSE "$package/LICENSE.txt"
crlf data/windows/keys.txt "$package/keys.txt"
mkdir -p "$package/docs" "$package/assets/textures"
crlf docs/level-format.md "$package/docs/level-format.md"
crlf docs/font.md "$package/docs/font.md"
crlf data/windows/textures-readme.txt "$package/assets/textures/README.txt"

find "$stage" -exec touch -h -d "@$epoch" {} +
mkdir -p dist
rm -f "dist/$name.zip"
(cd "$stage" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -q -D -@ "$root/dist/$name.zip")
echo "dist/$name.zip:"
unzip -l "dist/$name.zip" | tail -n +4 | head -n -2 | awk '{print "  " $4}'

# The installer's lists: what it puts in the install folder, and what its uninstaller
# takes away again (those files only, then the folders if they are left empty).
(
    cd "$package"
    find . -type d | LC_ALL=C sort | while read -r d; do
        rel=${d#./}
        [ "$d" = . ] && rel=""
        win=${rel//\//\\}
        echo "SetOutPath \"\$INSTDIR${win:+\\$win}\""
        find "$d" -maxdepth 1 -type f | LC_ALL=C sort | while read -r f; do
            echo "File \"$package/${f#./}\""
        done
    done
) >"$stage/files.nsh"
(
    cd "$package"
    find . -type f | LC_ALL=C sort | while read -r f; do
        win=${f#./}
        echo "Delete \"\$INSTDIR\\${win//\//\\}\""
    done
    find . -mindepth 1 -type d | LC_ALL=C sort -r | while read -r d; do
        win=${d#./}
        echo "RMDir \"\$INSTDIR\\${win//\//\\}\""
    done
) >"$stage/unfiles.nsh"
cp "$package/LICENSE.txt" "$stage/LICENSE.txt"
size_kb=$(du -sk "$package" | cut -f1)
rm -f dist/taruk-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DICON="$root/data/taruk.ico" \
    -DOUTFILE="$root/dist/taruk-setup.exe" -DSIZE_KB="$size_kb" data/windows/installer.nsi
touch -d "@$epoch" dist/taruk-setup.exe
echo "dist/taruk-setup.exe"
