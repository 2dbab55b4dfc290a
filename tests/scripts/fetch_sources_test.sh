#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The deb-src lists scripts/fetch-windows-sources.sh makes from a machine's package
# sources: one-line entries turned to deb-src once each (options kept, comments left out),
# deb822 stanzas of every type made deb-src with the rest of each stanza as it was, files
# that are not source lists passed over. No network: --print-sources stops there.
# usage: fetch_sources_test.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?usage: fetch_sources_test.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
etc=$work/etc
mkdir -p "$etc/sources.list.d"
cat >"$etc/sources.list" <<'LIST'
# deb http://commented.example/debian bookworm main
deb http://a.example/debian bookworm main
  deb [signed-by=/usr/share/keyrings/k.gpg arch=amd64] http://b.example/debian bookworm main contrib
deb-src http://a.example/debian bookworm main
LIST
printf 'deb http://c.example/debian bookworm-backports main\n' >"$etc/sources.list.d/extra.list"
printf 'deb http://disabled.example/debian bookworm main\n' >"$etc/sources.list.d/old.list.disabled"
cat >"$etc/sources.list.d/debian.sources" <<'PARTS'
Types: deb
URIs: http://d.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

types: deb deb-src
URIs: http://e.example/debian
Suites: bookworm
Components: main

Types: deb
Enabled: no
URIs: http://f.example/debian
Suites: bookworm
Components: main
PARTS

TARUK_APT_ETC=$etc bash "$source_dir/scripts/fetch-windows-sources.sh" --print-sources >"$work/got"
cat >"$work/want" <<'WANT'
deb-src http://a.example/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/k.gpg arch=amd64] http://b.example/debian bookworm main contrib
deb-src http://c.example/debian bookworm-backports main
== debian.sources
Types: deb-src
URIs: http://d.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://e.example/debian
Suites: bookworm
Components: main

Types: deb-src
Enabled: no
URIs: http://f.example/debian
Suites: bookworm
Components: main
WANT
diff -u "$work/want" "$work/got" || { echo "FAILED: the derived deb-src lists differ"; exit 1; }

# A machine without any source list is an error that says where it looked.
mkdir -p "$work/empty/sources.list.d"
if TARUK_APT_ETC=$work/empty bash "$source_dir/scripts/fetch-windows-sources.sh" --print-sources \
    >/dev/null 2>"$work/err"; then
    echo "FAILED: no sources at all was not an error"
    exit 1
fi
grep -q "no package sources in $work/empty/sources.list" "$work/err" ||
    { echo "FAILED: $(cat "$work/err")"; exit 1; }
# Sources fetched before the checkout moved: the manifest is written with the new paths,
# and nothing is fetched again (the run ends before it would need apt-get).
mkdir -p "$work/old/src/libsdl2-2.26.5+dfsg" "$work/old/src/imgui-1.86+ds"
cat >"$work/old/windows-sources.cmake" <<OLD
set(TARUK_WIN_SDL2_VERSION "2.26.5+dfsg-1")
set(TARUK_WIN_SDL2_SOURCE "$work/old/src/libsdl2-2.26.5+dfsg")
set(TARUK_WIN_IMGUI_VERSION "1.86+ds-1")
set(TARUK_WIN_IMGUI_SOURCE "$work/old/src/imgui-1.86+ds")
OLD
mv "$work/old" "$work/moved"
bash "$source_dir/scripts/fetch-windows-sources.sh" "$work/moved" >"$work/out" 2>&1 ||
    { echo "FAILED: $(cat "$work/out")"; exit 1; }
grep -qxF "set(TARUK_WIN_SDL2_SOURCE \"$work/moved/src/libsdl2-2.26.5+dfsg\")" \
    "$work/moved/windows-sources.cmake" &&
    grep -qxF "set(TARUK_WIN_IMGUI_SOURCE \"$work/moved/src/imgui-1.86+ds\")" \
        "$work/moved/windows-sources.cmake" ||
    { echo "FAILED: the moved sources' manifest: $(cat "$work/moved/windows-sources.cmake")"; exit 1; }
grep -q "already in" "$work/out" || { echo "FAILED: fetched again: $(cat "$work/out")"; exit 1; }
echo "ok: one-line and deb822 sources made deb-src; no sources is an error; a moved checkout keeps its sources"
