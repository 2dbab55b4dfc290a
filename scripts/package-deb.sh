#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds dist/taruk_VERSION_ARCH.deb from a `cmake --install` of a Release build (build/,
# configured here when it is not yet; a build already made is reused): the viewer in
# /usr/games, the tools and the editor in /usr/bin, the demo in /usr/share/taruk/assets
# (where the programs look, ../share/taruk beside them), the manual pages gzipped, the
# desktop entry with its icons, and in /usr/share/doc/taruk the README, the copyright
# file in the machine-readable form and CHANGELOG.md as a Debian changelog. Depends comes
# from the binaries (dpkg-shlibdeps). The package's contents do not depend on when it
# was made: every file carries the time of the last commit.
# usage: package-deb.sh [BUILD_DIR]
# TARUK_DEB_MAINTAINER overrides the Maintainer field.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh deb-package

version=$(bash scripts/version.sh)
arch=$(dpkg --print-architecture)
maintainer=${TARUK_DEB_MAINTAINER:-The TARUK authors <taruk@taruk.invalid>}
build=${1:-build}
jobs=${TARUK_JOBS:-$(nproc)}
if [ "$jobs" -gt 4 ] && [ -z "${TARUK_JOBS:-}" ]; then jobs=4; fi

programs=(taruk taruk-edit taruk-level taruk-pack taruk-preview taruk-replay)
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt"; then
    echo "package-deb.sh: $build is not a Release build; the package is made from one" >&2
    exit 1
fi
targets=$(cmake --build "$build" --target help)
for p in "${programs[@]}"; do
    if ! grep -Eq "[ :]$p(:| |$)" <<<"$targets"; then
        echo "package-deb.sh: $build does not build $p (the viewer needs SDL2 and SDL2_mixer," \
            "the editor libimgui-dev: bash scripts/install-deps.sh)" >&2
        exit 1
    fi
done
cmake --build "$build" -j "$jobs" --target "${programs[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/root
umask 022
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null

# The viewer is a game; the tools that start it find it in ../games/ beside them.
mkdir -p "$stage/usr/games"
mv "$stage/usr/bin/taruk" "$stage/usr/games/taruk"
sed -i 's|^Exec=taruk |Exec=/usr/games/taruk |' "$stage/usr/share/applications/taruk.desktop"
binaries=("$stage/usr/games/taruk")
for p in "${programs[@]:1}"; do binaries+=("$stage/usr/bin/$p"); done
# As dh_strip does for programs: no symbols, no compiler notes.
strip --remove-section=.comment --remove-section=.note "${binaries[@]}"

find "$stage/usr/share/man" -type f -name '*.[1-9]' -exec gzip -9n {} +
doc=$stage/usr/share/doc/taruk
install -m 644 data/debian/copyright "$doc/copyright"
python3 scripts/deb-changelog.py CHANGELOG.md "$maintainer" | gzip -9n >"$doc/changelog.gz"
if ! zcat "$doc/changelog.gz" | head -1 | grep -qF "taruk ($version)"; then
    echo "package-deb.sh: CHANGELOG.md's newest entry is not $version" >&2
    exit 1
fi

# Depends: what the binaries link, as dpkg-shlibdeps names it (it wants a debian/control).
mkdir -p "$work/shlibdeps/debian"
printf 'Source: taruk\n\nPackage: taruk\nArchitecture: any\n' >"$work/shlibdeps/debian/control"
depends=$(cd "$work/shlibdeps" && dpkg-shlibdeps -O "${binaries[@]}" 2>"$work/shlibdeps.log" |
    sed -n 's/^shlibs:Depends=//p') || {
    cat "$work/shlibdeps.log" >&2
    exit 1
}
[ -n "$depends" ] || {
    echo "package-deb.sh: dpkg-shlibdeps found no dependencies" >&2
    exit 1
}

# Every file the time of the last commit, so that the same tree gives the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "${binaries[@]}"

# Installed-Size as dpkg-gencontrol counts it: each file's and link's size in KiB rounded
# up, and 1 for every directory, the top one included.
installed_size=$(find "$stage" -printf '%y %s\n' |
    awk '$1 == "f" || $1 == "l" { n += int(($2 + 1023) / 1024); next } { n += 1 } END { print n }')

mkdir "$stage/DEBIAN"
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
sed -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" -e "s|@MAINTAINER@|$maintainer|" \
    -e "s|@INSTALLED_SIZE@|$installed_size|" -e "s|@DEPENDS@|$depends|" \
    data/debian/control >"$stage/DEBIAN/control"
chmod 644 "$stage/DEBIAN/md5sums" "$stage/DEBIAN/control"
touch -d "@$SOURCE_DATE_EPOCH" "$stage/DEBIAN" "$stage/DEBIAN"/*

mkdir -p dist
deb=dist/taruk_${version}_${arch}.deb
rm -f "$deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$root/$deb" >/dev/null
echo "$deb: $(du -k "$deb" | cut -f1) KiB, installs $installed_size KiB"
echo "  Depends: $depends"
