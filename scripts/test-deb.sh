#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package (scripts/package-deb.sh, reusing BUILD_DIR) and checks it as
# it will be installed: unpacked with dpkg -x into a scratch root, its taruk-replay run
# from another directory must find the packaged demo and give the same traces as the
# build in the source tree, its taruk-preview must find the packaged viewer in
# /usr/games and draw the same picture; the file list, the control fields, the
# copyright file and the changelog are checked, and lintian must report no error and no
# warning but the one the layout asks for.
# usage: test-deb.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$(realpath "${1:-build}")

bash scripts/package-deb.sh "$build"
version=$(bash scripts/version.sh)
arch=$(dpkg --print-architecture)
deb=$source_dir/dist/taruk_${version}_${arch}.deb

work=$(mktemp -d /tmp/taruk-deb-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
field() { dpkg-deb -f "$deb" "$1"; }

# The control fields.
[ "$(field Package)" = taruk ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)'"
for lib in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libpng16-16; do
    [[ ", $(field Depends)" == *", $lib ("* ]] || fail "Depends lacks $lib: $(field Depends)"
done
description=$(field Description)
[ -n "$(head -1 <<<"$description")" ] && [ "$(wc -l <<<"$description")" -gt 3 ] ||
    fail "the description has no short line or no long text"
size=$(find "$root" -printf '%y %s\n' |
    awk '$1 == "f" || $1 == "l" { n += int(($2 + 1023) / 1024); next } { n += 1 } END { print n }')
[ "$(field Installed-Size)" = "$size" ] || fail "Installed-Size $(field Installed-Size), the files take $size"

# The file list: exactly these programs, the demo as git tracks it, a page for each
# manual, the desktop entry and icons; nothing outside the package's directories.
expected=$(
    echo usr/games/taruk
    for p in edit level pack preview replay; do echo "usr/bin/taruk-$p"; done
    git ls-files assets | sed 's|^|usr/share/taruk/|'
    for page in docs/man/*.[1-9]; do
        name=${page##*/}
        echo "usr/share/man/man${name##*.}/$name.gz"
    done
    echo usr/share/applications/taruk.desktop
    for s in 16 24 32 48 64 128 256; do echo "usr/share/icons/hicolor/${s}x$s/apps/taruk.png"; done
    echo usr/share/doc/taruk/copyright
    echo usr/share/doc/taruk/changelog.gz
    echo usr/share/doc/taruk/README.md
)
files=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
missing=$(comm -23 <(LC_ALL=C sort <<<"$expected") <(echo "$files"))
[ -z "$missing" ] || fail "not in the package: $(tr '\n' ' ' <<<"$missing")"
stray=$(grep -Ev '^usr/(games/taruk|bin/taruk-[a-z]+|share/(taruk/assets|man/man[16]|applications|icons/hicolor/[0-9]+x[0-9]+/apps|doc/taruk)/.*)$' \
    <<<"$files" || true)
[ -z "$stray" ] || fail "unexpected files: $(tr '\n' ' ' <<<"$stray")"
[ ! -e "$root/usr/bin/taruk" ] || fail "the viewer is in /usr/bin as well as /usr/games"
bad_mode=$(cd "$root" && find . \( -type d ! -perm 755 \) -o \( -type f -path './usr/*bin/*' ! -perm 755 \) \
    -o \( -type f -path './usr/games/*' ! -perm 755 \) -o \( -type f -path './usr/share/*' ! -perm 644 \))
[ -z "$bad_mode" ] || fail "wrong modes: $bad_mode"
owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"' | head -3)
[ -z "$owners" ] || fail "files not owned by root: $owners"

# Each program runs from the package and reports the version.
for exe in usr/games/taruk usr/bin/taruk-edit usr/bin/taruk-level usr/bin/taruk-pack \
    usr/bin/taruk-preview usr/bin/taruk-replay; do
    name=${exe##*/}
    said=$("$root/$exe" --version 2>&1) || true
    [ "$said" = "$name $version" ] || fail "$exe --version says '$said'"
done

# The packaged taruk-replay, from a directory without assets/, finds the packaged demo
# (../share/taruk beside it) and plays both levels as the source tree's build does.
cat >"$work/walk.keys" <<'EOF'
0-79 W
80 E
81-200 W+SHIFT
201-260 LEFT
261-420 W
421 M
422-500 RIGHT+W
EOF
mkdir "$work/elsewhere"
for level in map.dat gallery.dat; do
    (cd "$source_dir" && "$build/taruk-replay" --frames 500 --input "$work/walk.keys" \
        --trace "$work/expected-$level.trace" "$level" 2>/dev/null)
    (cd "$work/elsewhere" && "$root/usr/bin/taruk-replay" --frames 500 --input "$work/walk.keys" \
        --trace "$work/packaged-$level.trace" "$level" 2>"$work/stderr-$level.txt") ||
        fail "the packaged taruk-replay failed on $level: $(cat "$work/stderr-$level.txt")"
    [ ! -s "$work/stderr-$level.txt" ] || fail "messages from the packaged run on $level: $(cat "$work/stderr-$level.txt")"
    [ "$(wc -l <"$work/expected-$level.trace")" -eq 500 ] || fail "the source tree's trace of $level is short"
    cmp -s "$work/expected-$level.trace" "$work/packaged-$level.trace" ||
        fail "the packaged trace of $level differs from the source tree's: $(diff "$work/expected-$level.trace" \
            "$work/packaged-$level.trace" | head -4)"
done
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the packaged run left files: $(ls "$work/elsewhere")"

# The packaged taruk-preview starts the packaged viewer, in ../games/ beside it.
(cd "$source_dir" && "$build/taruk-preview" assets/gallery.dat --camera 800,900,384 --fade 4 \
    --out "$work/expected.bmp" >/dev/null)
(cd "$work/elsewhere" && "$root/usr/bin/taruk-preview" "$root/usr/share/taruk/assets/gallery.dat" \
    --camera 800,900,384 --fade 4 --out "$work/packaged.bmp" >"$work/preview.txt" 2>&1) ||
    fail "the packaged taruk-preview failed: $(cat "$work/preview.txt")"
cmp -s "$work/expected.bmp" "$work/packaged.bmp" || fail "the packaged preview's picture differs"

# The desktop entry starts the packaged viewer.
desktop=$root/usr/share/applications/taruk.desktop
grep -qx 'Exec=/usr/games/taruk --notify %f' "$desktop" || fail "the desktop entry's Exec: $(grep ^Exec "$desktop")"
if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
fi

# The copyright file: the machine-readable form, the licence text of LICENSE.
copyright=$root/usr/share/doc/taruk/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable form"
licence_text=$(sed -n '/^Permission/,$p' LICENSE | sed 's/^$/./; s/^/ /')
grep -qF "$(head -1 <<<"$licence_text")" "$copyright" &&
    [ "$(sed -n '/^License: Expat$/,$p' "$copyright" | sed -n '/^ Permission/,$p')" = "$licence_text" ] ||
    fail "the copyright file's licence text is not LICENSE's"
grep -q "^Copyright: 2026 The TARUK authors$" "$copyright" || fail "the copyright file names other holders than LICENSE"
grep -q "Copyright (c) 2026 The TARUK authors" LICENSE || fail "LICENSE names other holders than the copyright file"

# The changelog: CHANGELOG.md's newest entry as the Debian changelog's first.
first=$(zcat "$root/usr/share/doc/taruk/changelog.gz" | head -1)
[ "$first" = "taruk ($version) unstable; urgency=medium" ] || fail "changelog.gz starts with '$first'"

# lintian: no error; of the warnings only the one the layout asks for (the tools of a
# games package in /usr/bin).
lintian_out=$(lintian --fail-on none "$deb" 2>&1 | grep -v '^running with root privileges' || true)
echo "$lintian_out" | grep -E '^(E|W): ' || true
allowed='^W: taruk: package-section-games-but-has-usr-bin$'
if grep -q '^E: ' <<<"$lintian_out"; then fail "lintian reports errors"; fi
unexpected=$(grep '^W: ' <<<"$lintian_out" | grep -Ev "$allowed" || true)
[ -z "$unexpected" ] || fail "lintian warnings beyond the expected one: $unexpected"

if [ "$failures" -gt 0 ]; then
    echo "test-deb: $failures check(s) failed on ${deb#"$source_dir"/}"
    exit 1
fi
echo "test-deb: ${deb#"$source_dir"/} passed: $(wc -l <<<"$files") files, the same traces and picture as the build, lintian clean"
