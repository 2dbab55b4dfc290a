#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fetches the Debian source packages the Windows editor is built from, SDL2 (libsdl2)
# and Dear ImGui (imgui), and unpacks them under build-win-deps/ for cmake/windows-deps.cmake.
#
# apt-get source runs on a private copy of this machine's package sources, with deb-src
# in place of deb, and a private state and cache directory: the system's apt
# configuration and package lists stay as they are. apt checks each .dsc against the
# signed Sources index and every tarball against the .dsc; dpkg-source checks them again
# when it unpacks. Only the versions named below are taken (a mirror that no longer has
# them is an error, with the versions it has), and nothing comes from anywhere else.
# A second run with the sources unpacked does nothing.
#
# usage: fetch-windows-sources.sh [DIR]   (default: build-win-deps/ in the repository)
#        fetch-windows-sources.sh --print-sources   (the deb-src lists it would use)
# TARUK_SDL2_SOURCE_VERSION and TARUK_IMGUI_SOURCE_VERSION name other versions;
# TARUK_APT_ETC another directory than /etc/apt to take the package sources from.
set -euo pipefail
cd "$(dirname "$0")/.."

sdl2_version=${TARUK_SDL2_SOURCE_VERSION:-2.26.5+dfsg-1}
imgui_version=${TARUK_IMGUI_SOURCE_VERSION:-1.86+ds-1}
deps=${1:-build-win-deps}
apt_etc=${TARUK_APT_ETC:-/etc/apt}

fail() {
    echo "fetch-windows-sources.sh: $*" >&2
    exit 1
}
# derive_sources LIST PARTS: the machine's package sources with deb-src, one-line entries
# into the file LIST and deb822 files into the directory PARTS. Entries already of type
# deb-src are kept, commented ones stay out, and a deb822 stanza's Enabled: no still holds.
derive_sources() {
    local list=$1 parts=$2 file
    for file in "$apt_etc/sources.list" "$apt_etc"/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -nE -e 's/^[[:space:]]*deb-src([[:space:]])/deb-src\1/p' \
            -e 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$file"
    done | awk '!seen[$0]++' >"$list"
    for file in "$apt_etc"/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        sed -E 's/^Types:.*$/Types: deb-src/I' "$file" >"$parts/$(basename "$file")"
    done
    if [ ! -s "$list" ] && [ -z "$(ls -A "$parts")" ]; then
        fail "no package sources in $apt_etc/sources.list or $apt_etc/sources.list.d"
    fi
}
if [ "$deps" = --print-sources ]; then
    printed=$(mktemp -d)
    trap 'rm -rf "$printed"' EXIT
    mkdir "$printed/parts"
    derive_sources "$printed/sources.list" "$printed/parts"
    cat "$printed/sources.list"
    for file in "$printed"/parts/*.sources; do
        [ -f "$file" ] || continue
        echo "== $(basename "$file")"
        cat "$file"
    done
    exit 0
fi

case "$deps" in
/*) ;;
*) deps=$PWD/$deps ;;
esac

# <package> <version> -> the directory dpkg-source unpacks it to: the upstream version,
# without the epoch and the Debian revision.
source_dir() {
    local upstream=${2#*:}
    echo "$deps/src/$1-${upstream%-*}"
}
sdl2_dir=$(source_dir libsdl2 "$sdl2_version")
imgui_dir=$(source_dir imgui "$imgui_version")
manifest=$deps/windows-sources.cmake

# The manifest is written last, after both unpacks succeeded, so its versions tell
# whether the sources present are the ones wanted. Its paths are written anew when the
# checkout has moved (a copied or renamed folder), without fetching again.
write_manifest() {
    cat >"$manifest.tmp" <<EOF
# Written by scripts/fetch-windows-sources.sh: the Debian sources unpacked here.
set(TARUK_WIN_SDL2_VERSION "$sdl2_version")
set(TARUK_WIN_SDL2_SOURCE "$sdl2_dir")
set(TARUK_WIN_IMGUI_VERSION "$imgui_version")
set(TARUK_WIN_IMGUI_SOURCE "$imgui_dir")
EOF
    if cmp -s "$manifest.tmp" "$manifest"; then
        rm -f "$manifest.tmp"
    else
        mv "$manifest.tmp" "$manifest"
        echo "wrote $manifest"
    fi
}
if [ -f "$manifest" ] && grep -qxF "set(TARUK_WIN_SDL2_VERSION \"$sdl2_version\")" "$manifest" &&
    grep -qxF "set(TARUK_WIN_IMGUI_VERSION \"$imgui_version\")" "$manifest" &&
    [ -d "$sdl2_dir" ] && [ -d "$imgui_dir" ]; then
    write_manifest
    echo "SDL2 $sdl2_version and Dear ImGui $imgui_version already in $deps/src"
    exit 0
fi
for tool in apt-get dpkg-source; do
    command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install dpkg-dev)"
done

apt_dir=$deps/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" \
    "$apt_dir/cache/archives/partial" "$deps/downloads" "$deps/src"
rm -f "$apt_dir/sources.list.d/"*

derive_sources "$apt_dir/sources.list" "$apt_dir/sources.list.d"

apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State=$apt_dir/state"
    -o "Dir::Cache=$apt_dir/cache"
    # Root's downloads run as _apt, who may not write here; the private directories
    # are this user's own.
    -o "APT::Sandbox::User=$(id -un)"
)
echo "fetching the source lists (private apt state in $apt_dir)"
apt-get "${apt_options[@]}" -qq update || fail "apt-get update on the deb-src lists failed"

# One package: fetched at exactly its version, its .dsc's own Version checked, unpacked
# with Debian's patches applied.
fetch() {
    local package=$1 version=$2 dir=$3
    local upstream=${version#*:}
    local dsc=$deps/downloads/${package}_${upstream}.dsc
    if ! (cd "$deps/downloads" && apt-get "${apt_options[@]}" -qq source --download-only \
        "$package=$version"); then
        local have
        have=$(apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null |
            awk '/^Version:/ {print $2}' | sort -u | tr '\n' ' ')
        fail "the source of $package $version is not on the mirror (it has: ${have:-none})"
    fi
    [ -f "$dsc" ] || fail "apt-get source left no $dsc"
    local got
    got=$(awk '/^Version:/ {print $2; exit}' "$dsc")
    [ "$got" = "$version" ] || fail "$dsc is version '$got', not $version"
    rm -rf "$dir"
    # The uploader's signature is not checked (that needs debian-keyring): the .dsc is
    # trusted through the signed index apt checked it against, and dpkg-source checks the
    # tarballs' sums. Its words about the signature are kept for a failure.
    dpkg-source --no-copy -x "$dsc" "$dir.partial" >"$deps/downloads/$package.log" 2>&1 || {
        cat "$deps/downloads/$package.log" >&2
        fail "dpkg-source could not unpack $dsc"
    }
    mv "$dir.partial" "$dir"
    echo "$package $version: $dir"
}
rm -f "$manifest"
rm -rf "$sdl2_dir.partial" "$imgui_dir.partial"
fetch libsdl2 "$sdl2_version" "$sdl2_dir"
fetch imgui "$imgui_version" "$imgui_dir"

write_manifest
