#!/usr/bin/env bash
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
#   8. where scripts/fetch-windows-sources.sh has fetched SDL2's and Dear ImGui's sources,
#      draws an ImGui window with taruk-imgui-check.exe (Direct3D and software renderers);
#   9. packs dist/taruk-windows-x64.zip, unpacks it and starts the demo from it.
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
        kernel32.dll | user32.dll | gdi32.dll | winmm.dll | msvcrt.dll) ;;
        *) fail "$p.exe imports $d, which a clean Windows does not have" ;;
        esac
    done
done
taruk_dlls=$(x86_64-w64-mingw32-objdump -p "$win/taruk.exe" | awk '/DLL Name:/ {print tolower($3)}')
for d in user32.dll gdi32.dll winmm.dll kernel32.dll; do
    echo "$taruk_dlls" | grep -qx "$d" || fail "taruk.exe does not import $d"
done

# --- Wine ---------------------------------------------------------------------------
work=$(mktemp -d /tmp/taruk-windows.XXXXXX)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
# A prefix of this run's own (TARUK_WINEPREFIX reuses one and saves its first start).
export WINEPREFIX=${TARUK_WINEPREFIX:-$work/prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installers on the first start
# The display of this run, on a free number: Wine's desktop process binds to the display
# it finds first, so it is there before Wine starts.
display=""
for n in $(seq 57 120); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=:$n
        break
    fi
done
[ -n "$display" ] || fail "no free X display number"
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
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
    # Messages on the Windows console end their lines with CR LF.
    tr -d '\r' <"$dir/win/out.txt" >"$dir/win/out.tmp" && mv "$dir/win/out.tmp" "$dir/win/out.txt"
    diff -r "$dir/lin" "$dir/win" >/dev/null || {
        diff -rq "$dir/lin" "$dir/win" | head -5 >&2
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
    (cd "$tools_dir/win" && wine "$win/taruk-level.exe" check "$source.dat" | tr -d '\r' \
        >"$source.check") || fail "taruk-level.exe check $source.dat"
    [ "$(tail -1 "$tools_dir/win/$source.check")" = ok ] || fail "taruk-level.exe check $source.dat"
    (cd "$tools_dir/lin" && "$lin/taruk-level" check "$source.dat" >"$source.check")
    (cd "$tools_dir/win" && wine "$win/taruk-level.exe" dump "$source.dat" | tr -d '\r' \
        >"$source.dump")
    (cd "$tools_dir/lin" && "$lin/taruk-level" dump "$source.dat" >"$source.dump")
done
cmp -s "$tools_dir/win/map.dat" assets/map.dat || fail "taruk-level.exe builds another map.dat"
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
# Resized wider, the picture keeps 4:3 in the middle with black bars beside it.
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

# --- SDL2 and Dear ImGui from Debian's sources ----------------------------------------
# Only where scripts/fetch-windows-sources.sh has fetched them (CI does): the check
# program opens an SDL window, draws an ImGui window with SDL_Renderer and reads it back.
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
    editor_session() {
        (cd "$edit_dir" && wine "$win/taruk-edit.exe" assets/map.dat >editor.log 2>&1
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
            preview_child=$(running 'taruk.exe --preview:' "$win_path")
            if [ -n "$preview_child" ]; then break; fi
            sleep 0.1
        done
        [ -n "$preview_child" ] || fail "taruk-edit.exe started no taruk.exe --preview:"
        editor_pid=$(running 'taruk-edit.exe assets/map.dat' "$win/taruk-edit.exe")
        sleep 2 # the first frames of the live view
    }
    gone() {
        for _ in $(seq 100); do
            if ! kill -0 "$1" 2>/dev/null; then return 0; fi
            sleep 0.1
        done
        return 1
    }
    rm -f "$edit_dir/editor.code"
    editor_session
    import -window "$editor_window" "$win/taruk-edit.png"
    # An empty tile well inside the demo's map, painted with the pencil and wall 1 (the
    # editor's start), in the 1600x900 window's layout: the map canvas at (258, 52) with
    # 20-pixel tiles.
    read -r column row < <(python3 - "$original" <<'PY'
import sys
tiles = open(sys.argv[1], "rb").read()[38:38 + 1024]
for r in range(20, 28):
    for c in range(6, 20):
        if all(tiles[(r + dr) * 32 + c + dc] == 0 for dr in (-1, 0, 1) for dc in (-1, 0, 1)):
            print(c, r)
            sys.exit(0)
sys.exit(1)
PY
    )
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
    kill -0 "$preview_child" 2>/dev/null || fail "the preview program ended while the editor ran"
    # The play-test's window is in front; a click on the editor's status line (left of
    # the game's window) makes the editor the active window again, as it would for a user.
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
    kill -0 "$play_child" 2>/dev/null || fail "the play-test ended with the editor"
    kill "$play_child"
    # Killed, the editor takes its preview program with it (its job), even one that
    # cannot look whether the editor is still there.
    editor_session
    kill -STOP "$preview_child"
    kill -9 "$editor_pid"
    gone "$preview_child" || {
        kill -CONT "$preview_child"
        fail "the preview program outlived the killed editor"
    }
    echo "tile ($column, $row) painted, saved and checked; the play-test started; the preview"
    echo "program ran and ended with the editor, quit or killed (screenshot: $win/taruk-edit.png)"
fi

# --- the package ---------------------------------------------------------------------
step "dist/taruk-windows-x64.zip"
bash scripts/package-windows.sh >/dev/null
unpacked=$work/unpacked
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$root/dist/taruk-windows-x64.zip")
for f in taruk.exe taruk-replay.exe taruk-level.exe taruk-pack.exe taruk-preview.exe README.txt \
    assets/map.dat assets/gallery.dat assets/sounds/chime.wav; do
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

step "Windows tests passed"
