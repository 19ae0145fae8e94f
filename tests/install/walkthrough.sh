#!/bin/bash
# A user's walk-through of the installed program under Xvfb, driven by xdotool: start without a
# document, the start dialog, 新規作成 by product number, a vertical address and a name typed in
# Japanese, a rectangle, print to PDF, save, quit, start again with the file and hand a second
# file over from a second start. Screenshots of every step are kept in $MB_WALK_SHOTS (default:
# a folder beside the test's temporary tree that is printed at the end).
# Usage: walkthrough.sh BUILD_DIR CMAKE. Exit 77 (skipped) when an X tool is missing.
set -u
build=$1
cmake=$2
for tool in Xvfb xdotool import convert pdftotext; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/mb-walk.XXXXXX)
shots=${MB_WALK_SHOTS:-$work/shots}
mkdir -p "$shots" "$work/home/.config/VEMDOR" "$work/run" "$work/docs"
chmod 700 "$work/run"
log() { echo "[walk] $*"; }
fail() { echo "[walk] FAILED: $*"; shot failure; exit 1; }

"$cmake" --install "$build" --prefix "$work/usr" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

# A private X server on a free display.
exec 5> >(cat >"$work/display")
Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    [ -z "${MB_WALK_KEEP:-}" ] && rm -rf "$work/usr" "$work/home"
}
trap cleanup EXIT

# The user's own folders; the window placed on the screen (no window manager maximises it).
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb LANG=ja_JP.UTF-8 LC_ALL=C.UTF-8
unset QT_QPA_PLATFORMTHEME
key='VEMDOR\%U30E2%U30EA%U30D0%U30F3%U30C6%U30E9%UFF12\1.0\Settings'
printf '[Software]\n%s\\MainWinMaximized=false\n%s\\MainWinLeft=0\n%s\\MainWinTop=0\n%s\\MainWinRight=1270\n%s\\MainWinBottom=880\n' \
    "$key" "$key" "$key" "$key" "$key" >"$work/home/.config/VEMDOR/moribantera2.ini"
program=$work/usr/bin/moribantera

step=0
shot() { step=$((step + 1)); import -window root "$shots/$(printf %02d $step)-$1.png" 2>/dev/null; }
# The visible window whose title matches, waiting up to $2 seconds (default 15).
window() {
    local id
    for _ in $(seq $((${2:-15} * 10))); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# The visible window with that exact title and a size below 400 × 300 (a dialog).
small_window() {
    local id w h
    for _ in $(seq 150); do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$id")"
            if [ "$WIDTH" -lt 400 ] && [ "$HEIGHT" -lt 300 ]; then echo "$id"; return 0; fi
        done
        sleep 0.1
    done
    return 1
}
focus() { xdotool windowfocus --sync "$1"; sleep 0.2; }
gone() { for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done; return 1; }
# The box of the white drawing plane inside the main window's central part: "x y w h".
plane() {
    import -window root "$work/plane.png" 2>/dev/null
    convert "$work/plane.png" -crop 1270x560+0+95 +repage -fill black +opaque white -fill white -opaque white -trim \
        -format '%w %h %X %Y' info: | awk '{ sub(/^\+/, "", $3); sub(/^\+/, "", $4); print $3, $4 + 95, $1, $2 }'
}
drag() { xdotool mousemove "$1" "$2" mousedown 1 mousemove $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 )) mousemove "$3" "$4" mouseup 1; sleep 0.6; }
# Japanese text: xdotool maps each character onto a spare key and maps it back when done, so
# it goes slowly enough for the program to read each mapping before the next replaces it.
type_text() { xdotool type --delay 250 "$1"; sleep 0.5; }

# 1. Started without a document: the start dialog over the empty window.
"$program" >"$work/program1.log" 2>&1 &
first=$!
pids+=("$first")
dialog=$(small_window '^モリバンテラ２$') || fail "no start dialog"
shot start-dialog
log "start dialog shown"

# 2. 新規に作成する (checked) → OK: the paper selection; the product number found, OK.
focus "$dialog"
xdotool key Return
paper=$(window '^用紙設定') || fail "no paper dialog"
focus "$paper"
xdotool type --delay 40 'MB-2112'
sleep 0.3
shot paper-dialog
xdotool key Return
main=$(window '^モリバンテラ２ - 無題') || fail "no new document"
sleep 0.5
shot new-document
log "new document of MB-2112"
read -r px py pw ph < <(plane)
[ "${pw:-0}" -gt 200 ] || fail "no card plane ($px $py $pw $ph)"
log "card plane at $px,$py ${pw}x$ph"

# 3. A vertical address (the text tool from the menu by keyboard, a tall frame at the right,
#    typed in Japanese, made vertical with 縦書き) and a name across the middle.
focus "$main"
xdotool key alt+o t
drag $((px + pw - 330)) $((py + 20)) $((px + pw - 40)) $((py + ph - 20))
type_text '東京都千代田区'
xdotool key Return
type_text '霞が関一丁目'
shot address-typed
xdotool key Escape
sleep 0.6
xdotool mousemove 607 63 click 1
sleep 0.5
shot address-vertical
xdotool key alt+o t
drag $((px + 200)) $((py + 170)) $((px + 760)) $((py + 330))
type_text '山田太郎様'
xdotool key Escape
sleep 0.6
# A click on an empty place ends the selection (typing on a selected text edits it).
xdotool mousemove $((px + 100)) $((py + ph - 40)) click 1
sleep 0.4
# 4. A rectangle in the upper left corner.
xdotool key alt+o r
drag $((px + 30)) $((py + 30)) $((px + 230)) $((py + 130))
sleep 0.3
shot design
log "address, name and rectangle drawn"
