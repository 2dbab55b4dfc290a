#!/usr/bin/env bash
# Builds the Windows programs (build-win/, cross-compiled with mingw-w64) and writes
# dist/taruk-windows-x64.zip: the five programs, the demo's assets/ and a README.txt for
# Windows users. The archive's contents do not depend on when it was made.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh windows-package

jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi
programs=(taruk taruk-replay taruk-level taruk-pack taruk-preview)
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
    >/dev/null
cmake --build build-win -j "$jobs" --target "${programs[@]}"

name=taruk-windows-x64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name"
for p in "${programs[@]}"; do
    cp "build-win/$p.exe" "$stage/$name/$p.exe"
done
# The demo: levels with their sources and sounds (git's list, so no local leftovers).
git ls-files -z assets | while IFS= read -r -d '' f; do
    mkdir -p "$stage/$name/$(dirname "$f")"
    cp "$f" "$stage/$name/$f"
done
# Notepad wants CR LF line ends.
sed 's/$/\r/' data/windows-readme.txt >"$stage/$name/README.txt"

find "$stage" -exec touch -h -d '2000-01-01 00:00:00 UTC' {} +
mkdir -p dist
rm -f "dist/$name.zip"
(cd "$stage" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -q -D -@ "$root/dist/$name.zip")
echo "dist/$name.zip:"
unzip -l "dist/$name.zip" | tail -n +4 | head -n -2 | awk '{print "  " $4}'
