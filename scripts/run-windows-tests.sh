#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build, tested under Wine against the Linux build:
#   1. installs what it needs, builds build/ (the Linux reference) and build-win/;
#   2. checks that every .exe imports system DLLs only;
#   3. runs taruk-tests.exe;
#   4. replays the same key scripts with taruk-replay.exe and taruk-replay over the demo
#      levels, the built-in level and random levels, and compares traces, dumped frames
#      and screenshots byte for byte;
#   5. renders the same preview sessions with taruk-preview.exe + taruk.exe --preview:
#      and the Linux pair, and compares the pictures;
#   6. compares taruk-level.exe and taruk-pack.exe with their Linux builds;
#   7. opens the real window of taruk.exe under Xvfb: title, 1280x960 client area, the
#      picture on screen (also resized), keys only while it is in front, F12's
#      screenshot.bmp against the Linux one at the same standing pose (fps digits masked),
#      sounds started and their files read, Esc ends it with 0;
#   8. with SDL2 and Dear ImGui from Debian's sources (scripts/fetch-windows-sources.sh),
#      draws an ImGui window with taruk-imgui-check.exe (Direct3D and software renderers)
#      and runs taruk-edit.exe under Xvfb;
#   9. packs dist/taruk-windows-x64.zip, unpacks it and starts the demo and the editor
#      from it; installs it with dist/taruk-setup.exe (Start-menu entries, the optional
#      "Open with" entries of the editor), starts the editor from the installed copy and
#      uninstalls it again.
# The runs use copies of assets/ whose file names are in other letter cases, so levels
# and sounds must be found whatever the case of their names.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$(date +%s)
jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi

step() { echo "== $* ($(($(date +%s) - started)) s)"; }
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# --- packages -----------------------------------------------------------------------
step "packages"
bash scripts/install-deps.sh
bash scripts/install-deps.sh windows-tests

# --- builds -------------------------------------------------------------------------
step "Linux reference build (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target taruk taruk-replay taruk-level taruk-preview taruk-pack
step "Windows build (build-win/)"
# The editor's SDL2 and Dear ImGui from Debian's sources: the package carries the editor.
bash scripts/fetch-windows-sources.sh
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
    >/dev/null
cmake --build build-win -j "$jobs"

lin=$root/build
win=$root/build-win
programs=(taruk taruk-replay taruk-level taruk-pack taruk-preview taruk-tests)
for p in "${programs[@]}"; do
    [ -f "$win/$p.exe" ] || fail "$win/$p.exe was not built"
done

# --- imports ------------------------------------------------------------------------
step "imported DLLs"
for p in "${programs[@]}"; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$win/$p.exe" | awk '/DLL Name:/ {print tolower($3)}' |
        sort | tr '\n' ' ')
    echo "$p.exe: $dlls"
    for d in $dlls; do
        case "$d" in
        kernel32.dll | user32.dll | gdi32.dll | winmm.dll | msvcrt.dll | shell32.dll) ;;
        # The preview blocks' access list (advapi32 is on every Windows): taruk-preview
        # makes its blocks with it and the tests read it back; the viewer and the other
        # tools keep without it.
        advapi32.dll) [ "$p" = taruk-tests ] || [ "$p" = taruk-preview ] || fail "$p.exe imports $d" ;;
        *) fail "$p.exe imports $d, which a clean Windows does not have" ;;
        esac
    done
done
# taruk-preview.exe's blocks are made with the access list of this user alone, not with
# the default security of the shared-memory layer.
preview_imports=$(x86_64-w64-mingw32-objdump -p "$win/taruk-preview.exe")
grep -q ConvertStringSecurityDescriptorToSecurityDescriptorW <<<"$preview_imports" ||
    fail "taruk-preview.exe does not make its blocks with an access list of its own"
taruk_dlls=$(x86_64-w64-mingw32-objdump -p "$win/taruk.exe" | awk '/DLL Name:/ {print tolower($3)}')
for d in user32.dll gdi32.dll winmm.dll kernel32.dll; do
    echo "$taruk_dlls" | grep -qx "$d" || fail "taruk.exe does not import $d"
done

# --- resources -----------------------------------------------------------------------
step "icon, version information and manifest in every .exe"
version=$(sed -n 's/^project(taruk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -f "$win/taruk-edit.exe" ] || fail "$win/taruk-edit.exe was not built"
for p in "${programs[@]}" taruk-edit; do
    resources=$(wrestool -l "$win/$p.exe")
    for kind in 'type=group_icon' 'type=version' '--type=24 '; do
        printf '%s\n' "$resources" | grep -q -e "$kind" || fail "$p.exe has no $kind resource"
    done
    # The icon group's entries: 14 bytes each after a 6-byte header, width first (0 is 256).
    sizes=$(wrestool -x --raw --type=group_icon "$win/$p.exe" | od -An -v -tu1 | tr -s ' \n' '\n\n' |
        sed '/^$/d' | awk 'NR > 6 && (NR - 7) % 14 == 0 { print ($1 == 0 ? 256 : $1) }' |
        sort -n | tr '\n' ' ')
    [ "$sizes" = "16 24 32 48 64 128 256 " ] || fail "$p.exe's icon has the sizes $sizes"
    manifest=$(wrestool -x --raw --type=24 --name=1 "$win/$p.exe")
    for setting in '>UTF-8</activeCodePage>' 'PerMonitorV2' 'Microsoft.Windows.Common-Controls' \
        '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
        printf '%s' "$manifest" | grep -qF -e "$setting" || fail "$p.exe's manifest lacks $setting"
    done
    wrestool -x --raw --type=version "$win/$p.exe" | strings -el | grep -qx "$version" ||
        fail "$p.exe's version information does not say $version"
done
wrestool -x --raw --type=version "$win/taruk-edit.exe" | strings -el | grep -qx 'TARUK level editor' ||
    fail "taruk-edit.exe's version information does not describe it as the TARUK level editor"
echo "each .exe: the icon at 16-256 px, version $version, the manifest"

# --- Wine ---------------------------------------------------------------------------
work=$(mktemp -d /tmp/taruk-windows.XXXXXX)
xvfb_pid=""
small_xvfb_pid=""
small_prefix=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    if [ -n "$small_xvfb_pid" ]; then kill "$small_xvfb_pid" 2>/dev/null || true; fi
    if [ -n "$small_prefix" ]; then WINEPREFIX=$small_prefix wineserver -k 2>/dev/null || true; fi
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
# A prefix of this run's own (TARUK_WINEPREFIX reuses one and saves its first start).
export WINEPREFIX=${TARUK_WINEPREFIX:-$work/prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installers on the first start
# The display of this run, numbered by Xvfb itself (-displayfd): a number looked up free
# beforehand may be taken by another run before this Xvfb gets it, and the run would then
# draw on that run's screen. Wine's desktop process binds to the display it finds first,
# so it is there before Wine starts.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    if [ -s "$work/display" ]; then break; fi
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(tr -d '\n' <"$work/display")"
export DISPLAY=$display
for _ in $(seq 50); do
    if xdpyinfo >/dev/null 2>&1; then break; fi
    sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $display"

step "Wine prefix $WINEPREFIX"
wineboot -i >/dev/null 2>&1 || true
wineserver -p 60 2>/dev/null || true # one server for every run below instead of one per start

# assets/ with its names in other letter cases: what a user copies from elsewhere.
scrambled_assets() {
    local to=$1
    mkdir -p "$to/Assets/Sounds"
    cp assets/map.dat "$to/Assets/MAP.DAT"
    cp assets/gallery.dat "$to/Assets/Gallery.Dat"
    for s in assets/sounds/*.wav; do
        local name
        name=$(basename "$s" .wav)
        cp "$s" "$to/Assets/Sounds/${name^}.WAV"
    done
}

# What each system says of a file that is not there, for comparing messages.
win_not_found=$( (cd "$work" && wine "$win/taruk-level.exe" check no-such-level.dat || true) |
    tr -d '\r' | sed -n 's/^file: cannot be opened: //p')
lin_not_found=$( (cd "$work" && "$lin/taruk-level" check no-such-level.dat || true) |
    sed -n 's/^file: cannot be opened: //p')
[ -n "$win_not_found" ] && [ -n "$lin_not_found" ] || fail "no text for a missing file"
echo "a missing file: '$lin_not_found' on Linux, '$win_not_found' here"

# --- unit tests ---------------------------------------------------------------------
step "taruk-tests.exe"
# Wine's exit code does not tell a crash (its debugger takes the process), so the run
# must also have reached googletest's summary with no failure.
if ! (cd "$win" && wine ./taruk-tests.exe >"$work/tests.log" 2>&1) ||
    ! grep -q '^\[  PASSED  \] [0-9]* tests\.' "$work/tests.log" ||
    grep -q '^\[  FAILED  \]' "$work/tests.log"; then
    grep -E '^\[  FAILED|Failure|Unhandled' -A3 "$work/tests.log" | head -60 >&2
    tail -5 "$work/tests.log" >&2
    fail "taruk-tests.exe"
fi
grep -E '^\[==========\] .* ran|^\[  PASSED' "$work/tests.log"

# --- replays ------------------------------------------------------------------------
step "taruk-replay.exe against taruk-replay"
levels_dir=$work/levels
mkdir -p "$levels_dir"
# Random levels: walled 32x32 maps of random tiles (no portal tiles, which need records),
# random colours, start angle and sprites; built by the Linux taruk-level.
random_level() {
    awk -v seed="$1" 'BEGIN {
        srand(seed)
        print "version 4"
        print "start 2 2 " int(rand() * 512)
        printf "ceiling 0x%06X\nfloor 0x%06X\nflags 0\n\nmap\n", int(rand() * 16777216), int(rand() * 16777216)
        codes = ".........123456789BCDEF"
        for (y = 0; y < 32; y++) {
            row = ""
            for (x = 0; x < 32; x++) {
                if (x == 0 || y == 0 || x == 31 || y == 31) c = "1"
                else if (x <= 3 && y <= 3) c = "."
                else c = substr(codes, 1 + int(rand() * length(codes)), 1)
                row = row c
            }
            print row
        }
        print ""
        n = int(rand() * 33)
        for (i = 0; i < n; i++)
            printf "sprite %d %d %d 0x%X\n", 64 + int(rand() * 1920), 64 + int(rand() * 1920), int(rand() * 16), int(rand() * 196608)
    }'
}
random_levels=()
for seed in 11 23 37; do
    random_level "$seed" >"$levels_dir/random$seed.txt"
    "$lin/taruk-level" build "$levels_dir/random$seed.txt" -o "$levels_dir/random$seed.dat" >/dev/null
    random_levels+=("random$seed.dat")
done

# Key scripts: the demo walk through doors, portals and the gallery's scene; every key
# once, with the minimap, screenshots, a scene and its skip, focus lost and Esc; and
# random presses.
scripts_dir=$work/scripts
mkdir -p "$scripts_dir"
printf '%s\n' "0-79 W" "80 E" "81-277 W" "278-309 RIGHT" "312-322 W" "323-354 RIGHT" \
    "355-494 W" "495 E" "497-690 W" "725-754 S" "755-786 LEFT" "787-978 W" "979-1010 RIGHT" \
    "1011-1050 W" "1100 F12" "1400 M" "1500 F12" >"$scripts_dir/walk.txt"
printf '%s\n' "0-30 LEFT+SHIFT" "31 M" "33 M" "40-60 A" "61-80 D+W" "81-90 UP" "91-99 DOWN+S" \
    "100 F12" "110 C" "112-130 W+E" "150 TAB" "160-170 UNFOCUS+W" "165 F12" "171 SPACE" \
    "175 F12" "180-200 RIGHT" "230 ESC" >"$scripts_dir/keys.txt"
awk -v seed=5 'BEGIN {
    srand(seed)
    split("W A S D UP DOWN LEFT RIGHT SHIFT E SPACE M F12 C TAB UNFOCUS W+SHIFT LEFT+W", keys, " ")
    for (i = 0; i < 60; i++) {
        f = int(rand() * 590)
        printf "%d-%d %s\n", f, f + int(rand() * 20), keys[1 + int(rand() * 18)]
    }
}' >"$scripts_dir/random.txt"

# replay NAME LEVEL SCRIPT FRAMES: both builds in copies of the same directory, which then
# must be equal file for file (trace, dumped frames, screenshot.bmp).
replays=0
replay() {
    local name=$1 level=$2 script=$3 frames=$4
    local dir=$work/replay/$name
    for side in lin win; do
        mkdir -p "$dir/$side"
        scrambled_assets "$dir/$side"
        cp "$levels_dir"/random*.dat "$dir/$side/Assets/"
        cp "$scripts_dir/$script" "$dir/$side/keys.txt"
    done
    local dumps
    dumps=$(seq -s, 0 7 "$((frames - 1))")
    local args=(--frames "$frames" --input keys.txt --trace trace.txt --dump "$dumps" --out frames)
    if [ -n "$level" ]; then args+=("$level"); fi
    (cd "$dir/lin" && "$lin/taruk-replay" "${args[@]}" >out.txt 2>&1) ||
        fail "taruk-replay $name"
    (cd "$dir/win" && wine "$win/taruk-replay.exe" "${args[@]}" >out.txt 2>&1) ||
        fail "taruk-replay.exe $name: $(cat "$dir/win/out.txt")"
    [ -s "$dir/lin/trace.txt" ] || fail "$name: no trace"
    # Messages on the Windows console end their lines with CR LF, write paths with
    # backslashes and give the system's own text for a missing file.
    tr -d '\r' <"$dir/win/out.txt" | sed -e 's|\\|/|g' -e "s|: $win_not_found|: $lin_not_found|g" \
        >"$dir/win/out.tmp" && mv "$dir/win/out.tmp" "$dir/win/out.txt"
    diff -r "$dir/lin" "$dir/win" >/dev/null || {
        diff -rq "$dir/lin" "$dir/win" | head -5 >&2 || true
        diff "$dir/lin/out.txt" "$dir/win/out.txt" | head -5 >&2 || true
        fail "$name: the Windows replay differs from the Linux one"
    }
    replays=$((replays + 1))
    rm -rf "$dir"
}
replay demo-walk "" walk.txt 2300 # no argument: assets\map.dat, found as Assets/MAP.DAT
replay demo-keys map.dat keys.txt 240
replay gallery-random gallery.dat random.txt 600
replay builtin-keys no-such-level.dat keys.txt 240
replay builtin-random no-such-level.dat random.txt 600
for level in "${random_levels[@]}"; do
    replay "${level%.dat}-keys" "$level" keys.txt 240
    replay "${level%.dat}-random" "$level" random.txt 600
done
echo "$replays replays equal"

# --- preview sessions ---------------------------------------------------------------
step "taruk-preview.exe + taruk.exe --preview: against the Linux pair"
previews=0
preview() {
    local name=$1
    shift
    local dir=$work/preview/$name
    for side in lin win; do
        mkdir -p "$dir/$side"
        scrambled_assets "$dir/$side"
        cp "$levels_dir"/random*.dat "$dir/$side/Assets/"
    done
    (cd "$dir/lin" && "$lin/taruk-preview" "$@" --taruk "$lin/taruk" >out.txt 2>&1) ||
        fail "taruk-preview $name: $(cat "$dir/lin/out.txt")"
    (cd "$dir/win" && wine "$win/taruk-preview.exe" "$@" --taruk "$win/taruk.exe" >out.txt 2>&1) ||
        fail "taruk-preview.exe $name: $(cat "$dir/win/out.txt")"
    rm "$dir/lin/out.txt" "$dir/win/out.txt"
    [ -n "$(find "$dir/win" -maxdepth 1 -name 'view*.*')" ] || fail "$name: no pictures"
    diff -r "$dir/lin" "$dir/win" >/dev/null || fail "$name: the pictures differ"
    previews=$((previews + 1))
    rm -rf "$dir"
}
preview demo-poses Assets/MAP.DAT --camera 160,224,0 --camera 900,300,128 --camera 1500,1500,300 \
    --out view.bmp
preview demo-caption Assets/Gallery.Dat --caption 'Hello\nWindows' --fade 5 --out view.png
preview pack-overlay Assets/MAP.DAT --textures "$root/examples/texture-pack/texturepack.bin" \
    --overlay --camera 500,200,64 --out view.bmp
preview builtin --camera 300,300,200 --out view.bmp
preview random Assets/random23.dat --camera 100,100,0 --camera 200,150,400 --out view.bmp
echo "$previews preview sessions equal"

# --- the level and pack tools ---------------------------------------------------------
step "taruk-level.exe and taruk-pack.exe against the Linux tools"
tools_dir=$work/tools
mkdir -p "$tools_dir/lin" "$tools_dir/win"
for side in lin win; do cp assets/*.txt "$levels_dir"/random11.txt "$tools_dir/$side/"; done
for source in map gallery random11; do
    (cd "$tools_dir/lin" && "$lin/taruk-level" build "$source.txt" -o "$source.dat" >/dev/null)
    (cd "$tools_dir/win" && wine "$win/taruk-level.exe" build "$source.txt" -o "$source.dat" \
        >/dev/null) || fail "taruk-level.exe build $source.txt"
    # Its messages write the paths they compose with backslashes.
    (cd "$tools_dir/win" && wine "$win/taruk-level.exe" check "$source.dat" | tr -d '\r' |
        sed 's|\\|/|g' >"$source.check") || fail "taruk-level.exe check $source.dat"
    [ "$(tail -1 "$tools_dir/win/$source.check")" = ok ] || fail "taruk-level.exe check $source.dat"
    (cd "$tools_dir/lin" && "$lin/taruk-level" check "$source.dat" >"$source.check")
    (cd "$tools_dir/win" && wine "$win/taruk-level.exe" dump "$source.dat" | tr -d '\r' \
        >"$source.dump")
    (cd "$tools_dir/lin" && "$lin/taruk-level" dump "$source.dat" >"$source.dump")
done
cmp -s "$tools_dir/win/map.dat" assets/map.dat || fail "taruk-level.exe builds another map.dat"
# The demo's portal graph (one portal leads nowhere, so both exit 1).
"$lin/taruk-level" graph assets >"$tools_dir/lin/graph.dot" 2>/dev/null && fail "taruk-level graph"
(wine "$win/taruk-level.exe" graph assets 2>/dev/null || [ $? -eq 1 ]) | tr -d '\r' \
    >"$tools_dir/win/graph.dot" || fail "taruk-level.exe graph"
pack_images=("$root"/examples/texture-pack/images/*.bmp)
(cd "$tools_dir/lin" && "$lin/taruk-pack" build pack.bin "${pack_images[@]}" >/dev/null &&
    "$lin/taruk-pack" extract pack.bin slots >/dev/null)
(cd "$tools_dir/win" && wine "$win/taruk-pack.exe" build pack.bin "${pack_images[@]}" >/dev/null &&
    wine "$win/taruk-pack.exe" extract pack.bin slots >/dev/null) || fail "taruk-pack.exe"
# Writing over an existing file replaces it on Windows too.
(cd "$tools_dir/win" && wine "$win/taruk-pack.exe" build pack.bin "${pack_images[@]}" >/dev/null) ||
    fail "taruk-pack.exe build over an existing pack"
diff -r "$tools_dir/lin" "$tools_dir/win" >/dev/null || {
    diff -rq "$tools_dir/lin" "$tools_dir/win" | head -5 >&2
    fail "the Windows tools wrote other files"
}
echo "level sources, dumps, checks, packs and extracted slots equal"

# --- the level and pack tools in a folder of any name ---------------------------------
step "taruk-pack.exe extract and taruk-level.exe graph in a folder named 'Уровни ä'"
named='Уровни ä'
# named_run SIDE NAME COMMAND...: runs COMMAND in SIDE's folder, its standard output, error
# and exit code kept there as NAME.out, NAME.err and NAME.status (line ends as on Linux).
named_run() {
    local side=$1 name=$2 status=0
    shift 2
    (cd "$tools_dir/named-$side" && "$@" >"$name.out" 2>"$name.err") || status=$?
    echo "$status" >"$tools_dir/named-$side/$name.status"
    sed -i 's/\r$//' "$tools_dir/named-$side/$name.out" "$tools_dir/named-$side/$name.err"
}
for side in lin win; do
    mkdir -p "$tools_dir/named-$side/$named"
    cp assets/*.dat "$tools_dir/named-$side/$named/"
    cp "$tools_dir/lin/pack.bin" "$tools_dir/named-$side/"
done
for side in lin win; do
    if [ "$side" = lin ]; then
        pack=("$lin/taruk-pack") level=("$lin/taruk-level")
    else
        pack=(wine "$win/taruk-pack.exe") level=(wine "$win/taruk-level.exe")
    fi
    named_run "$side" extract "${pack[@]}" extract pack.bin "$named/слоты"
    named_run "$side" build "${pack[@]}" build "$named/два.bin" "$named/слоты/slot-00.bmp" \
        "$named/слоты/slot-01.bmp"
    # Into the same folder again: the slots of the first pack past the second's are noted.
    named_run "$side" again "${pack[@]}" extract "$named/два.bin" "$named/слоты"
    named_run "$side" graph "${level[@]}" graph "$named"
    named_run "$side" graph-file "${level[@]}" graph "$named" -o "$named/мир.dot"
done
grep -qF "$named/слоты also holds slot-02.bmp, slot-03.bmp" "$tools_dir/named-lin/again.err" ||
    fail "taruk-pack extract did not note the slots from before: $(cat "$tools_dir/named-lin/again.err")"
grep -qF "$named/map.dat: portal 2 on (31, 12): $named/nowhere.dat is not there" \
    "$tools_dir/named-lin/graph.err" || fail "taruk-level graph: $(cat "$tools_dir/named-lin/graph.err")"
diff -r "$tools_dir/named-lin" "$tools_dir/named-win" >/dev/null || {
    diff -r "$tools_dir/named-lin" "$tools_dir/named-win" | head -20 >&2
    fail "the Windows tools said or wrote other things in '$named' than the Linux tools"
}
# On a console the messages show their letters (written as UTF-16), not their UTF-8
# bytes read in the console's code page: under a pseudo-terminal Wine gives the program
# a console, and turns what it shows into the terminal's UTF-8 (blanks at times as cursor
# moves, so the blanks are left out of the comparison).
# The pack is missing: the tool ends with 1, as it should.
shown=$(cd "$tools_dir/named-win" && { LC_ALL=C.UTF-8 script -qec \
    "wine '$win/taruk-pack.exe' extract '$named/нет.bin' x" /dev/null </dev/null || true; } |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r\n ')
expected="taruk-pack extract: cannot read $named/нет.bin: "
case "$shown" in
*"${expected// /}"*) ;;
*) fail "taruk-pack.exe on a console shows: $shown" ;;
esac
echo "extracts, the note on older slots, the portal graph and its file equal in '$named';" \
    "the console shows: $shown"

# --- the real window ----------------------------------------------------------------
step "taruk.exe's window under Xvfb"
title="TARUK ENGINE 3D - Retro Raycaster [Pure x86 Assembly]"
# Holds a key long enough for the 16 ms frame loop to sample it.
press() {
    xdotool keydown "$1"
    sleep 0.25
    xdotool keyup "$1"
}
# window_session DIR [LEVEL]: starts taruk.exe in DIR and waits for its window.
window_session() {
    local dir=$1
    shift
    rm -f "$dir/exit-code" "$dir/screenshot.bmp"
    (cd "$dir" && WINEDEBUG=trace+winmm,trace+mmio wine "$win/taruk.exe" "$@" >wine.log 2>&1
        echo $? >exit-code) &
    window=""
    for _ in $(seq 300); do
        window=$(xdotool search --name "^$(printf '%s' "$title" | sed 's/[][]/\\&/g')\$" 2>/dev/null |
            head -1) || true
        if [ -n "$window" ]; then break; fi
        sleep 0.1
    done
    [ -n "$window" ] || fail "taruk.exe opened no window titled '$title'"
    sleep 2 # past the first second, so the fps counter has settled
}
wait_exit() {
    local dir=$1
    for _ in $(seq 100); do
        if [ -s "$dir/exit-code" ]; then break; fi
        sleep 0.1
    done
    [ -s "$dir/exit-code" ] || fail "taruk.exe did not end after Esc"
    [ "$(cat "$dir/exit-code")" = 0 ] || fail "taruk.exe ended with exit code $(cat "$dir/exit-code")"
}

# The demo, started without an argument from a directory whose names are in other cases.
shots=$work/window
mkdir -p "$shots/win" "$shots/lin"
scrambled_assets "$shots/win"
scrambled_assets "$shots/lin"
window_session "$shots/win"
[ "$(xdotool getwindowname "$window")" = "$title" ] || fail "window title"
geometry=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = 1280x960 ] || fail "client area $geometry, not 1280x960"
import -window "$window" "$work/on-screen.png"
# With another window in front, F12 saves nothing; back in front, it does.
xmessage -geometry +1400+1100 "another window" >/dev/null 2>&1 &
other_pid=$!
other=""
for _ in $(seq 100); do
    other=$(xdotool search --name '^xmessage$' 2>/dev/null | head -1) || true
    if [ -n "$other" ]; then break; fi
    sleep 0.1
done
[ -n "$other" ] || fail "no second window to put in front"
xdotool windowfocus "$other"
sleep 0.5
press F12
sleep 0.5
[ ! -e "$shots/win/screenshot.bmp" ] || fail "F12 counted while another window was in front"
kill "$other_pid" 2>/dev/null || true
xdotool windowfocus "$window"
sleep 0.5
press F12
for _ in $(seq 50); do
    if [ -s "$shots/win/screenshot.bmp" ]; then break; fi
    sleep 0.1
done
[ -s "$shots/win/screenshot.bmp" ] || fail "F12 wrote no screenshot.bmp"
# Resized wider, the picture keeps 4:3 in the middle with black bars beside it. (Moved to
# the corner first: the window opens centred, and 1600 wide from there it would leave the
# screen, where nothing is drawn.)
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1600 960
sleep 1
import -window "$window" "$work/resized.png"
for bar in 160x960+0+0 160x960+1440+0; do
    bright=$(convert "$work/resized.png" -crop "$bar" +repage -format '%[fx:maxima]' info:)
    [ "$bright" = 0 ] || fail "the bar $bar beside the resized picture is not black"
done
convert "$work/resized.png" -crop 1280x960+160+0 +repage "$work/resized-middle.png"
press Escape
wait_exit "$shots/win"

# The Linux build's screenshot at the same standing pose.
printf '0 F12\n' >"$shots/lin/keys.txt"
(cd "$shots/lin" && "$lin/taruk-replay" --frames 1 --input keys.txt >/dev/null)
[ "$(stat -c %s "$shots/win/screenshot.bmp")" = 307254 ] || fail "screenshot.bmp size"
# Every differing byte must lie in the fps digits (x 42..79, y 24..33 of 320x240).
outside=$({ cmp -l "$shots/lin/screenshot.bmp" "$shots/win/screenshot.bmp" || true; } | awk '
    { o = $1 - 1; if (o < 54) { bad++; next }
      p = int((o - 54) / 4); x = p % 320; y = int(p / 320)
      if (!(x >= 42 && x < 80 && y >= 24 && y < 34)) bad++ }
    END { print bad + 0 }')
[ "$outside" = 0 ] || fail "screenshot.bmp differs from Linux's outside the fps digits ($outside bytes)"
# The window shows that picture at exactly 4x, nearest neighbour (fps digits masked).
mask='rectangle 168,96 319,135'
convert "$shots/win/screenshot.bmp" -scale 400% -fill black -draw "$mask" "$work/expected.png"
convert "$work/on-screen.png" -fill black -draw "$mask" "$work/shown.png"
differing=$(compare -metric AE "$work/expected.png" "$work/shown.png" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "the window's picture is not the framebuffer at 4x ($differing pixels)"
convert "$work/resized-middle.png" -fill black -draw "$mask" "$work/resized-shown.png"
differing=$(compare -metric AE "$work/expected.png" "$work/resized-shown.png" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "the resized window's picture is not the framebuffer ($differing pixels)"
echo "title, 1280x960, the 4x picture (and kept at 4:3 when resized), F12 only in front,"
echo "screenshot.bmp equal to Linux's, Esc: exit code 0"

# The gallery's scene starts two sounds by itself: PlaySoundA with the scene's flags,
# each file found under its other-case name and read as a WAVE file.
window_session "$shots/win" gallery.dat
sleep 2
press Escape
wait_exit "$shots/win"
log=$shots/win/wine.log
grep -q 'fdwSound=00020003' "$log" || fail "no PlaySoundA(..., SND_FILENAME|SND_NODEFAULT|SND_ASYNC)"
grep -q 'fdwSound=0002000B' "$log" || fail "no looping PlaySoundA"
for s in chime hum; do
    grep -qF "MMIO_Open (\"assets\\\\sounds\\\\$s.wav\"" "$log" ||
        fail "PlaySoundA did not open assets\\sounds\\$s.wav"
done
[ "$(grep -c 'ParentChunk ckid=RIFF fccType=WAVE' "$log")" -ge 2 ] ||
    fail "the sound files were not read as WAVE files"
grep -q 'fdwSound=00000000' "$log" || fail "the sound was not stopped at the end"
echo "sounds: started once and looping, files found and read, stopped at the end"

# --- taruk.exe as the Linux viewer ---------------------------------------------------
step "taruk.exe's options, placement, fullscreen, recording, key bindings and messages"
# The option table against the Linux viewer: the same exit code and the same first line
# on standard output and on standard error.
viewer=$work/viewer
mkdir -p "$viewer/lin" "$viewer/win"
option_cases=("--help" "--version" "--bogus" "--scale 9" "--scale 0" "--scale" "--scale=2"
    "--mouse-sensitivity 33" "--record" "--help --bogus" "-h --version" "--version --notify")
for args in "${option_cases[@]}"; do
    read -r -a words <<<"$args"
    (cd "$viewer/lin" && env -u DISPLAY "$lin/taruk" "${words[@]}" >out.txt 2>err.txt
        echo $? >code.txt) || true
    (cd "$viewer/win" && wine "$win/taruk.exe" "${words[@]}" >out.txt 2>err.txt
        echo $? >code.txt) || true
    for side in lin win; do
        for f in out err code; do
            tr -d '\r' <"$viewer/$side/$f.txt" | head -1 >"$viewer/$side/$f.first"
        done
    done
    for f in out err code; do
        cmp -s "$viewer/lin/$f.first" "$viewer/win/$f.first" ||
            fail "taruk.exe $args: $f '$(cat "$viewer/win/$f.first")', Linux '$(cat "$viewer/lin/$f.first")'"
    done
done
echo "${#option_cases[@]} command lines: the Linux exit codes and first lines"

# The rest on a screen too small for 1280x960: a private display of 1366x768 and a Wine
# prefix of its own (Wine's desktop stays on the display it started on).
small_prefix=$work/prefix-small
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/small-display" >/dev/null 2>&1 &
small_xvfb_pid=$!
for _ in $(seq 100); do
    if [ -s "$work/small-display" ]; then break; fi
    sleep 0.1
done
[ -s "$work/small-display" ] || fail "the 1366x768 Xvfb did not start"
(
    export DISPLAY=":$(tr -d '\n' <"$work/small-display")" WINEPREFIX=$small_prefix
    wineboot -i >/dev/null 2>&1 || true
    wineserver -p 60 2>/dev/null || true
    run=$viewer/small
    mkdir -p "$run"
    scrambled_assets "$run"
    # xwininfo's "WxH+X+Y" of the viewer's window (the client area: Wine leaves the frame
    # to the window manager, and a bare Xvfb has none).
    placement() {
        xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
            /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'
    }
    settle() { # waits for the placement to become $1
        for _ in $(seq 30); do
            [ "$(placement)" = "$1" ] && return 0
            sleep 0.1
        done
        return 1
    }

    # Placement: the largest whole multiple that fits the work area with the frame,
    # centred in it; Alt+Enter and F11 cover the screen and come back.
    window_session "$run"
    at=$(placement)
    read -r w h x y <<<"$(echo "$at" | tr 'x+' '  ')"
    [ "${w}x$h" = 960x720 ] || fail "on 1366x768 the client area is ${w}x$h, not 960x720"
    [ "$x" = $(((1366 - w) / 2)) ] || fail "the window is not centred across: $at"
    bottom=$((768 - y - h))
    # The caption is above the client area: the window, frame included, is centred.
    [ "$y" -ge "$bottom" ] && [ $((y - bottom)) -le 60 ] || fail "the window is not centred: $at"
    xdotool windowfocus "$window"
    sleep 0.3
    for toggle in alt+Return F11; do
        xdotool key "$toggle"
        settle 1366x768+0+0 || fail "$toggle: $(placement), not the whole screen"
        xdotool key "$toggle"
        settle "$at" || fail "$toggle again: $(placement), not back at $at"
    done
    press Escape
    wait_exit "$run"
    echo "1366x768: a 960x720 window centred at $at; Alt+Enter and F11 cover the screen and back"

    # Started fullscreen, with whole multiples and vsync: the screen covered, the picture
    # 3x in the middle with black bars; Alt+Enter gives the centred window.
    window_session "$run" --fullscreen --integer-scale --vsync
    settle 1366x768+0+0 || fail "--fullscreen: $(placement), not the whole screen"
    import -window "$window" "$work/full.png"
    for bar in 203x768+0+0 203x768+1163+0 960x24+203+0 960x24+203+744; do
        bright=$(convert "$work/full.png" -crop "$bar" +repage -format '%[fx:maxima]' info:)
        [ "$bright" = 0 ] || fail "--integer-scale: the bar $bar around the 3x picture is not black"
    done
    bright=$(convert "$work/full.png" -crop 960x720+203+24 +repage -format '%[fx:maxima]' info:)
    [ "$bright" != 0 ] || fail "--fullscreen: no picture"
    xdotool windowfocus "$window"
    sleep 0.3
    xdotool key alt+Return
    settle "$at" || fail "Alt+Enter after --fullscreen: $(placement), not $at"
    press Escape
    wait_exit "$run"
    echo "--fullscreen --integer-scale --vsync: the 3x picture with black bars; Alt+Enter: $at"

    # --mouse: raw mouse motion turns, recorded as the turning keys it holds.
    rm -f "$run/mouse.keys"
    window_session "$run" --mouse --record mouse.keys
    xdotool windowfocus "$window"
    sleep 0.3
    for dx in 40 -40; do
        for _ in $(seq 10); do
            xdotool mousemove_relative -- "$dx" 0
            sleep 0.03
        done
        sleep 0.3
    done
    press Escape
    wait_exit "$run"
    grep -q '^[0-9-]* RIGHT$' "$run/mouse.keys" && grep -q '^[0-9-]* LEFT$' "$run/mouse.keys" ||
        fail "--mouse: moving right and left recorded no turns: $(cat "$run/mouse.keys")"
    echo "--mouse: the motion turns right and left"

    # The key-binding file in %APPDATA%, and a session recorded with instant taps of the key
    # it binds to the minimap: every tap is a pressed frame in the recording, which the
    # Linux taruk-replay plays to the recorded last state.
    appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")
    appdata_win=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
    mkdir -p "$appdata/taruk"
    printf 'minimap = N\nfly = Space\n' >"$appdata/taruk/keys.conf"
    rm -f "$run/session.keys"
    window_session "$run" --record session.keys
    xdotool windowfocus "$window"
    sleep 0.3
    hold() {
        xdotool keydown "$1"
        sleep "$2"
        xdotool keyup "$1"
        sleep 0.1
    }
    hold w 0.7
    hold Right 0.4
    taps=10
    for _ in $(seq "$taps"); do
        # Down and up at once: no frame's sample (every 16 ms) finds it held, and without
        # the tap latch about half of these are lost under Wine.
        xdotool key n
        sleep 0.1
    done
    hold shift+w 0.4
    hold Left 0.3
    press Escape
    wait_exit "$run"
    expected_report="taruk: $appdata_win\\taruk\\keys.conf:2: unknown action 'fly'; the line is ignored"
    grep -qxF "$expected_report" <(tr -d '\r' <"$run/wine.log") ||
        fail "no '$expected_report' on standard error"
    pressed=$(grep -c '^[0-9-]* M$' "$run/session.keys" || true)
    [ "$pressed" = "$taps" ] || fail "$taps taps of N (bound to the minimap): $pressed M frames recorded"
    rm -f "$appdata/taruk/keys.conf"
    frames=$(sed -n 's/^# \([0-9]*\) frames; .*/\1/p' "$run/session.keys")
    recorded=$(sed -n 's/^# last frame: //p' "$run/session.keys" | sed 's/ fps=[0-9]*//')
    [ -n "$frames" ] && [ -n "$recorded" ] || fail "the recording has no closing lines"
    (cd "$run" && "$lin/taruk-replay" --input session.keys --frames $((frames + 100)) \
        --trace trace.txt >/dev/null 2>&1) || fail "taruk-replay of the recording"
    replayed=$(tail -1 "$run/trace.txt" | sed 's/ fps=[0-9]*//')
    [ "$(wc -l <"$run/trace.txt")" = "$frames" ] || fail "the replay did not end with the session"
    [ "$replayed" = "$recorded" ] || fail "the replay ends at '$replayed', the session at '$recorded'"
    echo "keys.conf read from %APPDATA%; $taps taps all recorded; the recording of $frames frames"
    echo "replays with the Linux taruk-replay to the session's last state"

    # --version without standard output or a console to attach to: a message box.
    (cd "$run" && WINEDEBUG=trace+win wine start /wait "$(winepath -w "$win/taruk.exe")" --version \
        >/dev/null 2>version.log
        echo $? >version-code) &
    box=""
    for _ in $(seq 300); do
        box=$(xdotool search --name '^TARUK$' 2>/dev/null | head -1) || true
        if [ -n "$box" ]; then break; fi
        sleep 0.1
    done
    [ -n "$box" ] || fail "--version without standard output: no message box"
    sleep 0.5
    version_text=$("$lin/taruk" --version)
    grep -qF "set_window_text L\"$version_text\\n\"" "$run/version.log" ||
        fail "the --version box does not say '$version_text'"
    xdotool windowfocus "$box"
    sleep 0.3
    xdotool key Return
    for _ in $(seq 50); do
        if [ -s "$run/version-code" ]; then break; fi
        sleep 0.1
    done
    [ "$(cat "$run/version-code" 2>/dev/null)" = 0 ] || fail "--version in a box: exit code not 0"
    echo "--version without standard output: '$version_text' in a message box, exit code 0"

    # Started without standard error (as from Explorer; `start` does that): what the
    # start reports (the level, a rejected texture pack) in one message box once the
    # window is open, the same text standard error gets otherwise; a later message (a
    # screenshot that cannot be written) in the title for 5 seconds.
    mkdir -p "$run/Assets/Textures"
    printf 'not a pack' >"$run/Assets/Textures/TexturePack.bin"
    window_session "$run" nosuch.dat
    press Escape
    wait_exit "$run"
    # As Wine's trace writes the text: backslashes doubled, line breaks as \n.
    startup=$(tr -d '\r' <"$run/wine.log" | sed -n 's/^taruk: //p' | sed 's/\\/\\\\/g' |
        awk '{printf "%s%s", sep, $0; sep="\\n"}')
    mkdir "$run/screenshot.bmp"
    [ -n "$startup" ] || fail "taruk.exe nosuch.dat with a bad pack reported nothing"
    rm -f "$run/exit-code"
    (cd "$run" && WINEDEBUG=trace+win wine start /wait "$(winepath -w "$win/taruk.exe")" nosuch.dat \
        >/dev/null 2>box.log
        echo $? >exit-code) &
    box=""
    for _ in $(seq 300); do
        box=$(xdotool search --name '^TARUK$' 2>/dev/null | head -1) || true
        if [ -n "$box" ]; then break; fi
        sleep 0.1
    done
    [ -n "$box" ] || fail "started without standard error: no message box"
    sleep 0.5
    grep -qF "set_window_text L\"$startup\"" "$run/box.log" ||
        fail "the message box does not say '$startup'"
    xdotool windowfocus "$box"
    sleep 0.3
    xdotool key Return
    sleep 1 # the box gone, its owner back in front
    window=$(xdotool search --name "^$(printf '%s' "$title" | sed 's/[][]/\\&/g')\$" | head -1)
    xdotool windowfocus "$window"
    sleep 0.5
    press F12
    shown=$title
    for _ in $(seq 20); do
        shown=$(xdotool getwindowname "$window")
        [ "$shown" = "$title" ] || break
        sleep 0.1
    done
    case "$shown" in
    *?" - $title") ;;
    *) fail "after F12 into a folder the title is '$shown'" ;;
    esac
    sleep 5.5
    [ "$(xdotool getwindowname "$window")" = "$title" ] || fail "the title's message stayed"
    press Escape
    wait_exit "$run"
    echo "without standard error: '$startup' in one box, '${shown% - "$title"}' in the title for 5 s"
    wineserver -k 2>/dev/null || true
)

# --- SDL2 and Dear ImGui from Debian's sources ----------------------------------------
# Fetched by the build step (CI fetches them before): the check program opens an SDL
# window, draws an ImGui window with SDL_Renderer and reads it back.
if [ -f build-win-deps/windows-sources.cmake ]; then
    step "taruk-imgui-check.exe: SDL2 + Dear ImGui under Xvfb"
    check=$win/taruk-imgui-check.exe
    for p in taruk-imgui-check taruk-edit; do
        [ -f "$win/$p.exe" ] || fail "the sources are in build-win-deps/ but $p.exe was not built"
        dlls=$(x86_64-w64-mingw32-objdump -p "$win/$p.exe" | awk '/DLL Name:/ {print tolower($3)}' |
            sort | tr '\n' ' ')
        echo "$p.exe: $dlls"
        for d in $dlls; do
            case "$d" in
            kernel32.dll | user32.dll | gdi32.dll | winmm.dll | msvcrt.dll | imm32.dll | ole32.dll | \
                oleaut32.dll | shell32.dll | advapi32.dll | version.dll | setupapi.dll) ;;
            *) fail "$p.exe imports $d, which a clean Windows does not have" ;;
            esac
        done
    done
    for driver in "" software; do
        out=$work/imgui-check${driver:+-$driver}.txt
        # No driver named: SDL's first choice, Direct3D.
        (env ${driver:+SDL_RENDER_DRIVER=$driver} wine "$check" --seconds 3 >"$out" 2>&1
            echo $? >"$out.code") &
        check_pid=$!
        shown=""
        for _ in $(seq 100); do
            shown=$(xdotool search --name '^taruk-imgui-check$' 2>/dev/null | head -1) || true
            if [ -n "$shown" ]; then break; fi
            sleep 0.1
        done
        [ -n "$shown" ] || fail "taruk-imgui-check.exe opened no window"
        sleep 1
        import -window root "$win/imgui-check${driver:+-$driver}.png"
        wait "$check_pid"
        tr -d '\r' <"$out" >"$out.tmp" && mv "$out.tmp" "$out"
        [ "$(cat "$out.code")" = 0 ] && [ "$(tail -1 "$out")" = ok ] ||
            fail "taruk-imgui-check.exe${driver:+ ($driver renderer)}: $(cat "$out")"
        grep -E '^(renderer|painted):' "$out"
    done
    echo "an ImGui window drawn by SDL_Renderer (screenshots in $win/imgui-check*.png)"

    step "taruk-edit.exe under Xvfb, in a folder with a non-ASCII name"
    edit_dir="$work/editor/Карта ä"
    mkdir -p "$edit_dir"
    cp -r assets "$edit_dir/"
    original=$root/assets/map.dat
    # The programs of this run, by their Windows path as Wine shows it.
    win_path=$(printf 'Z:%s' "$win" | tr / '\\')
    running() { pgrep -af -- "$1" | grep -F -- "$2" | awk '{print $1}' | head -1 || true; }
    # editor_session DIR: the taruk-edit.exe of DIR on assets/map.dat of $edit_dir, until
    # its window is open and its preview program, the taruk.exe of DIR, runs.
    editor_session() {
        local exe_dir=$1 exe_win
        exe_win=$(printf 'Z:%s' "$exe_dir" | tr / '\\')
        (cd "$edit_dir" && wine "$exe_dir/taruk-edit.exe" assets/map.dat >editor.log 2>&1
            echo $? >editor.code) &
        editor_window=""
        for _ in $(seq 300); do
            editor_window=$(xdotool search --name '^taruk-edit' 2>/dev/null | head -1) || true
            if [ -n "$editor_window" ]; then break; fi
            sleep 0.1
        done
        [ -n "$editor_window" ] || fail "taruk-edit.exe opened no window"
        preview_child=""
        for _ in $(seq 300); do
            preview_child=$(running 'taruk.exe --preview:' "$exe_win")
            if [ -n "$preview_child" ]; then break; fi
            sleep 0.1
        done
        [ -n "$preview_child" ] || fail "taruk-edit.exe started no taruk.exe --preview:"
        editor_pid=$(running 'taruk-edit.exe assets/map.dat' "$exe_dir/taruk-edit.exe")
        sleep 2 # the first frames of the live view
    }
    gone() {
        for _ in $(seq 100); do
            if ! kill -0 "$1" 2>/dev/null; then return 0; fi
            sleep 0.1
        done
        return 1
    }
    # editor_paint_and_save: an empty tile well inside the demo's map, painted with the
    # pencil and wall 1 (the editor's start), in the 1600x900 window's layout: the map
    # canvas at (258, 52) with 20-pixel tiles; Ctrl+S must save exactly that tile.
    editor_paint_and_save() {
        read -r column row < <(python3 "$root/tests/scripts/empty_tile.py" "$original")
        eval "$(xdotool getwindowgeometry --shell "$editor_window")"
        for _ in 1 2 3 4 5; do
            xdotool mousemove $((X + 258 + column * 20 + 10)) $((Y + 52 + row * 20 + 10))
            sleep 0.2
            xdotool click 1
            sleep 0.5
            xdotool getwindowname "$editor_window" | grep -q ' \*$' && break
        done
        for _ in 1 2 3; do
            xdotool key ctrl+s
            sleep 1
            cmp -s "$original" "$edit_dir/assets/map.dat" || break
        done
        changes=$(cmp -l "$original" "$edit_dir/assets/map.dat" || true)
        read -r offset old new <<<"$changes"
        [ "$(printf '%s\n' "$changes" | grep -c .)" = 1 ] && [ "$offset" = $((38 + row * 32 + column + 1)) ] &&
            [ "$new" = 1 ] || fail "Ctrl+S did not save exactly the painted tile ($column, $row): $changes"
    }
    # editor_quit: Ctrl+Q ends the editor with 0, and its preview program with it.
    editor_quit() {
        # A play-test's window may be in front; a click on the editor's status line (left
        # of the game's window) makes the editor the active window again, as for a user.
        quit=""
        for _ in 1 2 3; do
            eval "$(xdotool getwindowgeometry --shell "$editor_window")"
            xdotool mousemove $((X + 30)) $((Y + HEIGHT - 8)) click 1
            sleep 0.5
            xdotool key ctrl+q
            if gone "$editor_pid"; then
                quit=yes
                break
            fi
        done
        [ -n "$quit" ] || fail "taruk-edit.exe did not quit on Ctrl+Q"
        [ "$(cat "$edit_dir/editor.code" 2>/dev/null)" = 0 ] || fail "taruk-edit.exe ended with $(cat "$edit_dir/editor.code")"
        gone "$preview_child" || fail "the preview program outlived the editor"
    }
    # editor_smoke DIR WORK: the short session of the taruk-edit.exe of DIR in WORK, on a
    # copy of the demo beside it: window, preview program, one tile painted and saved, quit.
    editor_smoke() {
        edit_dir=$2
        mkdir -p "$edit_dir"
        cp -r "$1/assets" "$edit_dir/"
        rm -f "$edit_dir/editor.code"
        editor_session "$1"
        editor_paint_and_save
        editor_quit
    }
    rm -f "$edit_dir/editor.code"
    editor_session "$win"
    import -window "$editor_window" "$win/taruk-edit.png"
    # The window shows the program's icon: Wine gives X the window class's icons (SDL's,
    # taken from the .exe) as _NET_WM_ICON, whose 32x32 one must be data/taruk.ico's
    # pixel for pixel (without one, Wine's own default icon stands there; the 16x16 one
    # Wine scales itself).
    convert "data/taruk.ico[2]" -depth 8 "rgba:$work/icon32.rgba"
    xprop -notype -id "$editor_window" 32c _NET_WM_ICON >"$work/window-icon.txt"
    python3 - "$work/window-icon.txt" "$work/icon32.rgba" <<'PY' ||
import struct, sys
numbers = [int(n) for n in open(sys.argv[1]).read().split("=", 1)[1].replace("\n", "").split(",")]
shown = {}
while len(numbers) >= 2:
    w, h = numbers[0], numbers[1]
    shown[w] = numbers[2:2 + w * h]
    numbers = numbers[2 + w * h:]
for path in sys.argv[2:]:
    rgba = open(path, "rb").read()
    size = int((len(rgba) // 4) ** 0.5)
    argb = [a << 24 | r << 16 | g << 8 | b for r, g, b, a in struct.iter_unpack("4B", rgba)]
    if shown.get(size) != argb:
        sys.exit(f"the {size}x{size} icon differs (the window has {sorted(shown)})")
PY
        fail "taruk-edit.exe's window does not show the program icon"
    editor_paint_and_save
    (cd "$edit_dir" && wine "$win/taruk-level.exe" check assets/map.dat | tr -d '\r' >check.txt) ||
        fail "taruk-level.exe check rejects the saved level: $(cat "$edit_dir/check.txt")"
    [ "$(tail -1 "$edit_dir/check.txt")" = ok ] || fail "taruk-level.exe check: $(cat "$edit_dir/check.txt")"
    # F5: the game on a temporary copy, out of the editor's job: it stays when the
    # editor quits.
    xdotool key F5
    play_child=""
    for _ in $(seq 100); do
        play_child=$(running 'playtest.dat' "$win_path")
        if [ -n "$play_child" ]; then break; fi
        sleep 0.1
    done
    [ -n "$play_child" ] || fail "F5 started no play-test"
    # Its window comes up in front of the editor, and the quit below clicks the editor back
    # in front: not before that window is there.
    for _ in $(seq 100); do
        if xdotool search --onlyvisible --name "^$(printf '%s' "$title" | sed 's/[][]/\\&/g')\$" >/dev/null 2>&1; then break; fi
        sleep 0.1
    done
    kill -0 "$preview_child" 2>/dev/null || fail "the preview program ended while the editor ran"
    editor_quit
    kill -0 "$play_child" 2>/dev/null || fail "the play-test ended with the editor"
    kill "$play_child"
    # Killed, the editor takes its preview program with it (its job), even one that
    # cannot look whether the editor is still there.
    editor_session "$win"
    kill -STOP "$preview_child"
    kill -9 "$editor_pid"
    gone "$preview_child" || {
        kill -CONT "$preview_child"
        fail "the preview program outlived the killed editor"
    }
    echo "tile ($column, $row) painted, saved and checked; the play-test started; the preview"
    echo "program ran and ended with the editor, quit or killed (screenshot: $win/taruk-edit.png)"

    # The places the editor keeps things in, as a Windows user has them: an edit's
    # recovery file and the recent list under %LOCALAPPDATA%\taruk\, the panels' sizes in
    # %APPDATA%\taruk\edit.ini (the prefix's own folders: Wine sets them for every start).
    step "taruk-edit.exe: recovery and recent files in %LOCALAPPDATA%\\taruk, edit.ini in %APPDATA%\\taruk"
    state_dir=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')\\taruk" 2>/dev/null)
    settings_dir=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')\\taruk" 2>/dev/null)
    [ -n "$state_dir" ] && [ -n "$settings_dir" ] || fail "no %LOCALAPPDATA% or %APPDATA% in the prefix"
    rm -rf "$state_dir/recovery" "$state_dir/recent" "$settings_dir/edit.ini"
    editor_session "$win"
    # The tile beside the one painted above: empty too.
    eval "$(xdotool getwindowgeometry --shell "$editor_window")"
    for _ in 1 2 3 4 5; do
        xdotool mousemove $((X + 258 + (column + 1) * 20 + 10)) $((Y + 52 + row * 20 + 10))
        sleep 0.2
        xdotool click 1
        sleep 0.5
        xdotool getwindowname "$editor_window" | grep -q ' \*$' && break
    done
    recovery=""
    for _ in $(seq 100); do # written a quiet second after the edit
        recovery=$(find "$state_dir/recovery" -type f 2>/dev/null | head -1) || true
        if [ -n "$recovery" ]; then break; fi
        sleep 0.1
    done
    [ -n "$recovery" ] || fail "no recovery file in $state_dir/recovery after an edit"
    head -1 "$recovery" | grep -qF "# taruk-edit recovery of " &&
        head -1 "$recovery" | grep -qF "/Карта ä/assets/map.txt" ||
        fail "the recovery file is not of the level edited: $(head -1 "$recovery")"
    xdotool key ctrl+s
    for _ in $(seq 50); do
        if [ ! -e "$recovery" ]; then break; fi
        sleep 0.1
    done
    [ ! -e "$recovery" ] || fail "the save left the recovery file $recovery"
    grep -qF "/Карта ä/assets/map." "$state_dir/recent" 2>/dev/null ||
        fail "the recent list in $state_dir does not name the level saved"
    xdotool key ctrl+q
    gone "$editor_pid" || fail "taruk-edit.exe did not quit on Ctrl+Q"
    [ -s "$settings_dir/edit.ini" ] || fail "no edit.ini in $settings_dir"
    echo "recovery file $(basename "$recovery") while unsaved, gone after Ctrl+S; the recent list"
    echo "and edit.ini where a Windows user keeps them"

    # The batch mode of both builds on one script of every command family, in copies of a
    # folder with a non-ASCII name: the same files byte for byte, the same messages (the
    # console's CR LF aside), and for a script with an error the same exit code and message
    # with nothing saved. The messages reach the shell through the standard streams Wine
    # hands over; on a Windows console without them the editor attaches to the console.
    step "taruk-edit.exe --batch against taruk-edit --batch"
    cmake --build build -j "$jobs" --target taruk-edit >/dev/null
    batch=$work/batch
    mkdir -p "$batch"
    printf '%s\n' "# Every command family once: tiles, regions, the clipboard, the brush," \
        "# sprites, portals, undo, saves under other names, a source with CR LF line ends." \
        "paint 10 20 1" "rect 6 24 9 26 3" "rect 12 24 15 27 4 outline" "fill 13 25 9" \
        "copy 6 24 9 26" "flip x" "paste 20 24" "rotate" "paste 24 20" "flip y" "paste 2 27" \
        "cut 12 24 13 25" "paste 26 26" "brush 3" "paint 18 18 2" "brush 1" \
        "sprite add 500 600 12 1.5" "sprite move 0 100 110" "sprite delete 3" \
        "portal add 17 28 gallery.dat 3 4 128" "portal arrival 0 5 6 384" "save" \
        "save-as assets/копия.txt" "undo" "save-as assets/назад.dat" \
        "open assets/галерея.txt" "paint 4 4 1" "save" >"$batch/script.txt"
    printf '%s\n' "paint 3 3 1" "save" "paint 3 32 1" "save" >"$batch/bad.txt"
    for side in lin win; do
        mkdir -p "$batch/$side/Пакет ü 関/assets"
        cp assets/map.txt assets/map.dat assets/gallery.dat "$batch/$side/Пакет ü 関/assets/"
        sed 's/$/\r/' assets/gallery.txt >"$batch/$side/Пакет ü 関/assets/галерея.txt"
    done
    # run_batch SIDE SCRIPT: SCRIPT.out, .err and .code in SIDE/, beside the folder.
    run_batch() {
        local side=$1 script=$2
        local program=("$lin/taruk-edit")
        if [ "$side" = win ]; then program=(wine "$win/taruk-edit.exe"); fi
        (cd "$batch/$side/Пакет ü 関" && "${program[@]}" --batch "../../$script" assets/map.txt \
            >"../$script.out" 2>"../$script.err"
            echo $? >"../$script.code") || true
        if [ "$side" = win ]; then
            for f in out err; do
                tr -d '\r' <"$batch/win/$script.$f" >"$batch/win/$script.tmp"
                mv "$batch/win/$script.tmp" "$batch/win/$script.$f"
            done
        fi
    }
    for side in lin win; do run_batch "$side" script.txt; done
    [ "$(cat "$batch/lin/script.txt.code")" = 0 ] ||
        fail "taruk-edit --batch: $(cat "$batch/lin/script.txt.err")"
    [ "$(grep -c '^Saved ' "$batch/lin/script.txt.out")" = 4 ] ||
        fail "taruk-edit --batch did not save 4 times: $(cat "$batch/lin/script.txt.out")"
    saved=$(cd "$batch/lin" && find . -type f -exec md5sum {} + | LC_ALL=C sort)
    for side in lin win; do run_batch "$side" bad.txt; done
    [ "$(cat "$batch/lin/bad.txt.code")" = 1 ] && [ -s "$batch/lin/bad.txt.err" ] ||
        fail "taruk-edit --batch of a wrong script: code $(cat "$batch/lin/bad.txt.code")"
    [ "$(cd "$batch/lin" && find . -type f ! -name 'bad.txt.*' -exec md5sum {} + |
        LC_ALL=C sort)" = "$saved" ] || fail "taruk-edit --batch of a wrong script saved something"
    diff -r "$batch/lin" "$batch/win" >/dev/null || {
        diff -rq "$batch/lin" "$batch/win" | head -5 >&2 || true
        for f in script.txt bad.txt; do
            diff "$batch/lin/$f.err" "$batch/win/$f.err" | head -5 >&2 || true
        done
        fail "taruk-edit.exe --batch wrote or said other things than taruk-edit --batch"
    }
    # Started from a console (cmd on a terminal, here the pseudo-terminal of script(1)) the
    # program of the window system has no standard streams of its own: the message must
    # still reach the console, which the editor attaches to. The console draws blanks as
    # cursor moves, so the text is compared without escapes and blanks.
    printf '%s\r\n' "\"$(winepath -w "$win/taruk-edit.exe" 2>/dev/null)\" --batch ../../bad.txt assets/map.txt" \
        "echo exit code %errorlevel%" >"$batch/console.bat"
    (cd "$batch/win/Пакет ü 関" &&
        script -qec "wine cmd /c '$(winepath -w "$batch/console.bat" 2>/dev/null)'" \
            "$batch/console.log" >/dev/null 2>&1) || true
    console=$(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$batch/console.log" | tr -d ' \r\n')
    case "$console" in
    *"$(tr -d ' \r\n' <"$batch/lin/bad.txt.err")"*exitcode1*) ;;
    *) fail "taruk-edit.exe --batch from a console: $console" ;;
    esac
    files=$(find "$batch/win" -name '*.dat' -o -name '*.txt' -o -name '*.bak' | wc -l)
    echo "$files levels, sources and backups, the messages and exit codes equal to Linux's; the"
    echo "wrong script's message, on a console too: '$(cat "$batch/win/bad.txt.err")'"
fi

# --- the package ---------------------------------------------------------------------
step "dist/taruk-windows-x64.zip"
bash scripts/package-windows.sh >/dev/null
unpacked=$work/unpacked
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$root/dist/taruk-windows-x64.zip")
for f in taruk.exe taruk-edit.exe taruk-replay.exe taruk-level.exe taruk-pack.exe taruk-preview.exe \
    README.txt assets/map.dat assets/gallery.dat assets/sounds/chime.wav; do
    [ -f "$unpacked/taruk-windows-x64/$f" ] || fail "the package lacks $f"
done
window_session "$unpacked/taruk-windows-x64"
press F12
for _ in $(seq 50); do
    if [ -s "$unpacked/taruk-windows-x64/screenshot.bmp" ]; then break; fi
    sleep 0.1
done
press Escape
wait_exit "$unpacked/taruk-windows-x64"
outside=$({ cmp -l "$shots/lin/screenshot.bmp" "$unpacked/taruk-windows-x64/screenshot.bmp" ||
    true; } | awk '
    { o = $1 - 1; if (o < 54) { bad++; next }
      p = int((o - 54) / 4); x = p % 320; y = int(p / 320)
      if (!(x >= 42 && x < 80 && y >= 24 && y < 34)) bad++ }
    END { print bad + 0 }')
if [ ! -s "$unpacked/taruk-windows-x64/screenshot.bmp" ] || [ "$outside" != 0 ]; then
    fail "taruk.exe from the package does not show the demo's start"
fi
echo "unpacked; taruk.exe starts the demo, F12 and Esc work"

# --- data beside the program ----------------------------------------------------------
step "assets\\ beside the .exe when the working directory has none"
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
packaged=$unpacked/taruk-windows-x64
rm -f "$packaged/screenshot.bmp" # the package step's own
# taruk.exe from a folder without assets\ shows the demo of its own folder, and F12
# still writes to the folder it was started in.
(cd "$elsewhere" && wine "$packaged/taruk.exe" >wine.log 2>&1
    echo $? >exit-code) &
window=""
for _ in $(seq 300); do
    window=$(xdotool search --name "^$(printf '%s' "$title" | sed 's/[][]/\\&/g')\$" 2>/dev/null |
        head -1) || true
    if [ -n "$window" ]; then break; fi
    sleep 0.1
done
[ -n "$window" ] || fail "taruk.exe started elsewhere opened no window"
sleep 2
press F12
for _ in $(seq 50); do
    if [ -s "$elsewhere/screenshot.bmp" ]; then break; fi
    sleep 0.1
done
press Escape
wait_exit "$elsewhere"
[ ! -e "$packaged/screenshot.bmp" ] || fail "the screenshot went beside the .exe"
outside=$({ cmp -l "$shots/lin/screenshot.bmp" "$elsewhere/screenshot.bmp" || true; } | awk '
    { o = $1 - 1; if (o < 54) { bad++; next }
      p = int((o - 54) / 4); x = p % 320; y = int(p / 320)
      if (!(x >= 42 && x < 80 && y >= 24 && y < 34)) bad++ }
    END { print bad + 0 }')
if [ ! -s "$elsewhere/screenshot.bmp" ] || [ "$outside" != 0 ]; then
    fail "taruk.exe started elsewhere does not show the demo of its folder"
fi
# taruk-replay.exe likewise: the trace of the demo, as the Linux replay gives it beside assets/.
printf '0-79 W\n80 E\n81-200 W\n' >"$elsewhere/keys.txt"
(cd "$elsewhere" && wine "$packaged/taruk-replay.exe" --frames 240 --input keys.txt \
    --trace trace.txt >/dev/null 2>"$elsewhere/replay.err") || fail "taruk-replay.exe elsewhere"
[ ! -s "$elsewhere/replay.err" ] || fail "taruk-replay.exe elsewhere: $(cat "$elsewhere/replay.err")"
"$lin/taruk-replay" --frames 240 --input "$elsewhere/keys.txt" --trace "$work/demo-trace.txt" \
    >/dev/null
cmp -s "$elsewhere/trace.txt" "$work/demo-trace.txt" ||
    fail "taruk-replay.exe started elsewhere did not replay the demo of its folder"
# A working directory with assets\ of its own still wins.
mkdir -p "$elsewhere/own/assets"
cp "$levels_dir/random23.dat" "$elsewhere/own/assets/map.dat"
(cd "$elsewhere/own" && wine "$packaged/taruk-replay.exe" --frames 30 --trace trace.txt >/dev/null &&
    mkdir -p lin/assets && cp assets/map.dat lin/assets/ &&
    cd lin && "$lin/taruk-replay" --frames 30 --trace trace.txt >/dev/null) ||
    fail "taruk-replay with assets\\ in the working directory"
cmp -s "$elsewhere/own/trace.txt" "$elsewhere/own/lin/trace.txt" ||
    fail "taruk-replay.exe did not prefer the working directory's assets\\"
echo "taruk.exe and taruk-replay.exe started elsewhere read the demo beside them;"
echo "screenshot.bmp where they were started; a working directory's own assets\\ first"

# --- any folder name ------------------------------------------------------------------
step "the package under a folder named 'Уровни ü Łódź 関'"
odd=$work/"Уровни ü Łódź 関"
mkdir -p "$odd"
cp -r "$packaged" "$odd/"
inside=$odd/taruk-windows-x64
oddlin=$work/odd-linux
mkdir -p "$oddlin"
cp -r assets "$oddlin/"
cp assets/gallery.txt "$inside/галерея.txt"
cp assets/gallery.txt "$oddlin/галерея.txt"
winpath() { winepath -w "$1" 2>/dev/null; }
# taruk-level.exe: build and check by a name and a full path in other scripts.
(cd "$inside" && wine ./taruk-level.exe build галерея.txt -o галерея.dat >build.out 2>&1) ||
    fail "taruk-level.exe build галерея.txt: $(cat "$inside/build.out")"
(cd "$oddlin" && "$lin/taruk-level" build галерея.txt -o галерея.dat >build.out 2>&1)
cmp -s "$inside/галерея.dat" "$oddlin/галерея.dat" || fail "галерея.dat differs from Linux's"
full=$(winpath "$inside/галерея.dat")
(cd "$work" && wine "$inside/taruk-level.exe" check "$full" 2>&1 | tr -d '\r' >"$work/odd.check") ||
    fail "taruk-level.exe check $full: $(cat "$work/odd.check")"
(cd "$oddlin" && "$lin/taruk-level" check "$oddlin/галерея.dat" >"$work/odd-linux.check" 2>&1)
sed -e "s|$(printf '%s' "$full" | sed 's/[\\.]/\\&/g')|FILE|g" "$work/odd.check" >"$work/odd.a"
sed -e "s|$oddlin/галерея.dat|FILE|g" "$work/odd-linux.check" >"$work/odd.b"
cmp -s "$work/odd.a" "$work/odd.b" || {
    diff "$work/odd.a" "$work/odd.b" >&2 || true
    fail "taruk-level.exe check under the folder says other things than Linux's"
}
(cd "$inside" && wine ./taruk-level.exe check галерея.txt 2>&1 | tr -d '\r' >"$work/odd-src.check") ||
    fail "taruk-level.exe check галерея.txt: $(cat "$work/odd-src.check")"
(cd "$oddlin" && "$lin/taruk-level" check галерея.txt >"$work/odd-src-linux.check" 2>&1)
cmp -s "$work/odd-src.check" "$work/odd-src-linux.check" ||
    fail "taruk-level.exe check галерея.txt says other things than Linux's"
# A folder where a level is expected is told as one, as on Linux.
mkdir -p "$inside/папка.dat" "$oddlin/папка.dat"
said=$( (cd "$inside" && wine ./taruk-level.exe check папка.dat || true) | tr -d '\r')
[ "$said" = "$(cd "$oddlin" && "$lin/taruk-level" check папка.dat || true)" ] ||
    fail "taruk-level.exe check of a folder says: $said"
# taruk-preview.exe starts the taruk.exe beside it; a Cyrillic caption is drawn.
(cd "$inside" && wine ./taruk-preview.exe assets/gallery.dat --camera 160,224,0 --out view.bmp \
    >preview.out 2>&1 && wine ./taruk-preview.exe assets/gallery.dat --caption 'Привет мир' \
    --out caption.bmp >>preview.out 2>&1) || fail "taruk-preview.exe: $(cat "$inside/preview.out")"
(cd "$oddlin" && "$lin/taruk-preview" assets/gallery.dat --camera 160,224,0 --out view.bmp \
    --taruk "$lin/taruk" >/dev/null && "$lin/taruk-preview" assets/gallery.dat \
    --caption 'Привет мир' --out caption.bmp --taruk "$lin/taruk" >/dev/null)
for f in view.bmp caption.bmp; do
    cmp -s "$inside/$f" "$oddlin/$f" || fail "taruk-preview.exe's $f differs from Linux's"
done
cmp -s "$inside/view.bmp" "$inside/caption.bmp" && fail "the caption was not drawn"
# taruk-pack.exe: the generated textures and a pack built from them.
(cd "$inside" && wine ./taruk-pack.exe generated слоты >/dev/null &&
    wine ./taruk-pack.exe build слоты/пакет.bin слоты/slot-00.bmp слоты/slot-01.bmp >/dev/null) ||
    fail "taruk-pack.exe under the folder"
(cd "$oddlin" && "$lin/taruk-pack" generated слоты >/dev/null &&
    "$lin/taruk-pack" build слоты/пакет.bin слоты/slot-00.bmp слоты/slot-01.bmp >/dev/null)
diff -r "$inside/слоты" "$oddlin/слоты" >/dev/null || fail "taruk-pack.exe wrote other files"
# taruk-replay.exe: the same trace and frames.
(cd "$inside" && wine ./taruk-replay.exe --frames 240 --input keys.txt --dump 239 --out кадры \
    --trace след.txt >/dev/null) || fail "taruk-replay.exe under the folder"
(cd "$oddlin" && "$lin/taruk-replay" --frames 240 --input "$inside/keys.txt" --dump 239 \
    --out кадры --trace след.txt >/dev/null)
cmp -s "$inside/след.txt" "$oddlin/след.txt" || fail "taruk-replay.exe's trace differs"
diff -r "$inside/кадры" "$oddlin/кадры" >/dev/null || fail "taruk-replay.exe's frames differ"
# Errors name the path with backslashes and in the system's words, never a bare number.
err=$( (cd "$inside" && wine ./taruk-level.exe build 'assets\нет такого.txt' -o x.dat 2>&1) | tr -d '\r' ||
    true)
case "$err" in
*"assets\\нет такого.txt"*": $win_not_found"*) ;;
*) fail "the message does not name 'assets\\нет такого.txt' with the system's text: $err" ;;
esac
case "$err" in *"Windows error"* | *'?'*) fail "a message in numbers or '?': $err" ;; esac
echo "level build and check, preview with a Cyrillic caption, pack and replay under the folder"
echo "give the Linux outputs; $err"

# --- the editor from the package --------------------------------------------------------
step "taruk-edit.exe of the unpacked zip, under that folder"
cmp -s "$win/taruk-edit.exe" "$inside/taruk-edit.exe" || fail "the package's taruk-edit.exe is not the build's"
editor_smoke "$inside" "$odd/Карта"
echo "its window, its preview program (the package's taruk.exe), tile ($column, $row) painted"
echo "and saved, Ctrl+Q, the preview program gone"

# --- the zip's contents ---------------------------------------------------------------
step "the zip: licence, documents, texture folder, dates of the last commit"
for f in LICENSE.txt docs/level-format.md docs/font.md assets/textures/README.txt keys.txt; do
    [ -s "$packaged/$f" ] || fail "the package lacks $f"
done
# A zip keeps times in steps of 2 seconds, an odd second rounded up.
commit_epoch=$(git log -1 --format=%ct)
commit_time=$(TZ=UTC date -d "@$((commit_epoch + commit_epoch % 2))" +%Y%m%d.%H%M%S)
dates=$(TZ=UTC zipinfo -T "$root/dist/taruk-windows-x64.zip" | awk '/^-/ { print $7 }' | sort -u)
[ "$dates" = "$commit_time" ] || fail "the zip's files are dated $dates, not $commit_time"
echo "all present; every file dated $commit_time (UTC), the last commit"

# --- README.txt's examples ------------------------------------------------------------
step "README.txt's examples, as written, in the unpacked folder"
examples=$work/examples
cp -r "$packaged" "$examples"
examples_run=0
while IFS= read -r line; do
    command=$(printf '%s' "$line" | tr -d '\r' | sed 's/^ *//; s/   .*$//')
    (cd "$examples" && wine cmd /c "$command" >"$work/example.out" 2>&1) ||
        fail "README.txt's '$command': $(cat "$work/example.out")"
    examples_run=$((examples_run + 1))
done < <(grep -E '^    taruk-[a-z]+\.exe ' "$examples/README.txt")
[ "$examples_run" -ge 8 ] || fail "only $examples_run examples found in README.txt"
[ -s "$examples/assets/my-level.dat" ] && [ -s "$examples/assets/textures/texturepack.bin" ] &&
    [ -s "$examples/view.bmp" ] && [ -s "$examples/shots/frame-000239.bmp" ] ||
    fail "README.txt's examples did not write their files"
echo "$examples_run examples ran"

# --- the installer --------------------------------------------------------------------
step "dist/taruk-setup.exe: silent install and uninstall"
[ -s "$root/dist/taruk-setup.exe" ] || fail "package-windows.sh wrote no dist/taruk-setup.exe"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TARUK'
# The user's classes as text, one reg export for every check of them (reg query's console
# output would also lose the letters outside the console's code page).
classes() {
    wine reg export 'HKCU\Software\Classes' "$work/classes.reg" /y >/dev/null 2>&1 ||
        fail "reg export HKCU\\Software\\Classes"
    iconv -f UTF-16 -t UTF-8 "$work/classes.reg" | tr -d '\r'
}
# The lines of one key in that text (KEY below HKEY_CURRENT_USER\Software\Classes\).
classes_key() {
    wanted="[HKEY_CURRENT_USER\\Software\\Classes\\$1]" awk '$0 == ENVIRON["wanted"] { on = 1; next }
        /^\[/ { on = 0 } on && NF'
}
local_appdata=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
default_dir=$(winepath -u "$local_appdata\\Programs\\TARUK" 2>/dev/null)
start_menu=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\TARUK" 2>/dev/null)
# install_and_remove DIR [/OPENWITH] [/D=WINDIR]: installs silently, checks the files,
# the Start-menu entries, the "Apps" key and the "Open with" entries of .txt (there with
# /OPENWITH, else not; never the default of .txt), starts the editor from DIR when it has
# non-ASCII letters, uninstalls silently and checks that nothing is left.
fresh=$work/fresh
mkdir -p "$fresh"
(cd "$fresh" && unzip -q "$root/dist/taruk-windows-x64.zip")
install_and_remove() {
    local dir=$1
    shift
    wine "$root/dist/taruk-setup.exe" /S "$@" >/dev/null 2>&1 || fail "taruk-setup.exe /S $*"
    (cd "$fresh/taruk-windows-x64" && find . -type f | LC_ALL=C sort) >"$work/packaged.list"
    (cd "$dir" && find . -type f ! -name uninstall.exe | LC_ALL=C sort) >"$work/installed.list"
    cmp -s "$work/packaged.list" "$work/installed.list" || {
        diff "$work/packaged.list" "$work/installed.list" >&2 || true
        fail "the installer put other files into $dir"
    }
    while read -r f; do
        cmp -s "$fresh/taruk-windows-x64/$f" "$dir/$f" || fail "the installed $f differs from the zip's"
    done <"$work/packaged.list"
    [ -f "$dir/uninstall.exe" ] || fail "no uninstall.exe in $dir"
    [ -f "$start_menu/TARUK.lnk" ] && [ -f "$start_menu/TARUK README.lnk" ] &&
        [ -f "$start_menu/TARUK level editor.lnk" ] || fail "no Start-menu entries in $start_menu"
    strings -el "$start_menu/TARUK level editor.lnk" | grep -q 'TARUK\\taruk-edit\.exe$' ||
        fail "the Start-menu entry TARUK level editor does not start the installed taruk-edit.exe"
    local key open_command
    classes >"$work/classes.txt"
    if [ "${*#*/OPENWITH}" != "$*" ]; then
        # The editor as an application and as a ProgID, both starting the installed
        # editor on the file, and their names in the two lists of .txt.
        open_command=$(printf '"%s\\taruk-edit.exe" "%%1"' "$(winepath -w "$dir" 2>/dev/null)" |
            sed 's/[\\"]/\\&/g')
        for key in 'Applications\taruk-edit.exe\shell\open\command' 'TARUK.LevelSource\shell\open\command'; do
            classes_key "$key" <"$work/classes.txt" | grep -qxF "@=\"$open_command\"" ||
                fail "$key does not start the installed taruk-edit.exe: $(classes_key "$key" <"$work/classes.txt")"
        done
        classes_key '.txt\OpenWithProgids' <"$work/classes.txt" | grep -q '^"TARUK.LevelSource"=' ||
            fail "/OPENWITH did not put TARUK.LevelSource into OpenWithProgids of .txt"
        grep -qxF '[HKEY_CURRENT_USER\Software\Classes\.txt\OpenWithList\taruk-edit.exe]' "$work/classes.txt" ||
            fail "/OPENWITH did not put taruk-edit.exe into OpenWithList of .txt"
        # What Explorer runs then: the installed editor on the file's full path, here in a
        # folder named in other letters (in batch mode, which opens and checks it).
        mkdir -p "$work/Мои уровни"
        cp assets/gallery.txt "$work/Мои уровни/"
        (cd "$work" && printf 'check\n' | wine "$dir/taruk-edit.exe" --batch - \
            "$(winepath -w "$work/Мои уровни/gallery.txt")" >"$work/opened.txt" 2>&1) ||
            fail "the installed editor did not open a level by its full path: $(cat "$work/opened.txt")"
        [ "$(tail -1 "$work/opened.txt" | tr -d '\r')" = ok ] ||
            fail "the installed editor's checks of gallery.txt: $(cat "$work/opened.txt")"
        # A default of the user's .txt would take the place of the system's (Notepad's).
        if classes_key .txt <"$work/classes.txt" | grep -q '^@='; then fail "the installer gave .txt a default"; fi
    elif grep -qiE 'taruk-edit|TARUK\.LevelSource' "$work/classes.txt"; then
        fail "the install without /OPENWITH wrote $(grep -iE 'taruk-edit|TARUK\.LevelSource' "$work/classes.txt")"
    fi
    case "$dir" in *[![:ascii:]]*) editor_smoke "$dir" "$work/installed-editor/Карта" ;; esac
    wine reg query "$uninstall_key" /v UninstallString >"$work/key.txt" 2>&1 ||
        fail "no uninstall key $uninstall_key"
    grep -q 'uninstall.exe' "$work/key.txt" || fail "the uninstall key has no UninstallString"
    # The uninstaller copies itself away and returns at once: wait for the folder to go.
    wine "$dir/uninstall.exe" /S >/dev/null 2>&1 || fail "uninstall.exe /S"
    for _ in $(seq 100); do
        if [ ! -e "$dir" ]; then break; fi
        sleep 0.2
    done
    [ ! -e "$dir" ] || fail "the uninstaller left $(find "$dir" | head -5)"
    [ ! -e "$start_menu" ] || fail "the uninstaller left the Start-menu folder"
    if wine reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall key is left"; fi
    classes >"$work/classes.txt"
    if grep -qiE 'taruk-edit|TARUK\.LevelSource' "$work/classes.txt"; then
        fail "the uninstaller left $(grep -iE 'taruk-edit|TARUK\.LevelSource' "$work/classes.txt")"
    fi
}
# The user's classes key, which Windows always has and a new Wine prefix not yet. (Wine
# does not show it in HKEY_CLASSES_ROOT, so the entries are read from there, not opened.)
wine reg add 'HKCU\Software\Classes' /f >/dev/null 2>&1
install_and_remove "$default_dir"
# The user's own "Open with" entry of .txt stays when the editor's goes.
wine reg add 'HKCU\Software\Classes\.txt\OpenWithList\notepad.exe' /f >/dev/null 2>&1
# /D= takes the rest of the command line unquoted, and Wine quotes an argument with blanks:
# a folder without them.
custom="$work/Программы-ü"
install_and_remove "$custom/TARUK" /OPENWITH "/D=$(winepath -w "$custom/TARUK")"
[ -d "$custom" ] || fail "the uninstaller removed the folder above its own"
grep -qxF '[HKEY_CURRENT_USER\Software\Classes\.txt\OpenWithList\notepad.exe]' "$work/classes.txt" ||
    fail "the uninstaller removed the user's own Open with entry of .txt"
wine reg delete 'HKCU\Software\Classes\.txt\OpenWithList\notepad.exe' /f >/dev/null 2>&1
echo "installed into %LOCALAPPDATA%\\Programs\\TARUK and into a folder of /D=, with Start-menu"
echo "entries and the Apps key, the second with the editor in the Open with list of .txt and"
echo "started from there; uninstalled silently, nothing left (the user's own Open with entry kept)"

step "Windows tests passed"
