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
for tool in Xvfb xdpyinfo xdotool xmodmap import convert pdftotext pdftoppm; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/mb-walk.XXXXXX)
shots=${MB_WALK_SHOTS:-$work/shots}
mkdir -p "$shots" "$work/home/.config/VEMDOR" "$work/run" "$work/docs"
chmod 700 "$work/run"
log() { echo "[walk] $*"; }
fail() { echo "[walk] FAILED: $*"; shot failure; exit 1; }

"$cmake" --install "$build" --prefix "$work/usr" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

# A private X server on a free display (other tests may start theirs at the same time: a
# display that is taken by the time the server starts is given up for the next one).
xvfb=
for n in $(seq 90 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$xvfb" 2>/dev/null && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then export DISPLAY=":$n"; break; fi
    kill "$xvfb" 2>/dev/null
    xvfb=
done
[ -n "$xvfb" ] || { cat "$work/xvfb.log"; echo "no X server"; exit 1; }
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
# A text frame drawn with the text tool: waits until the in-place editor has the keyboard.
text_frame() {
    local before now
    before=$(xdotool getwindowfocus)
    drag "$@"
    for _ in $(seq 50); do
        now=$(xdotool getwindowfocus)
        [ "$now" != "$before" ] && { sleep 0.3; return 0; }
        sleep 0.1
    done
    fail "the in-place text editor did not take the keyboard"
}
# The size "w h" of the dark pixels in the box "x y w h" of the screen.
ink() {
    import -window root "$work/box.png" 2>/dev/null
    convert "$work/box.png" -crop "${3}x${4}+${1}+${2}" +repage -threshold 50% -negate -trim -format '%w %h' info:
}
# Every character arrived: at this zoom one character is about 48 pixels.
long_enough() { [ "$1" -ge $(( ${#2} * 48 - 30 )) ]; }
# Whether the dark pixels in the box "x y w h" of the screen are taller than wide.
taller_than_wide() {
    import -window root "$work/box.png" 2>/dev/null
    convert "$work/box.png" -crop "${3}x${4}+${1}+${2}" +repage -threshold 50% -negate -trim -format '%w %h' info: |
        awk '{ exit !($2 > $1) }'
}
drag() { xdotool mousemove "$1" "$2" mousedown 1 mousemove $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 )) mousemove "$3" "$4" mouseup 1; sleep 0.6; }
# Japanese text: every character gets a key of its own before anything is typed (xdotool
# would otherwise map each one onto one spare key and map it back while the program may still
# be reading the event).
map_chars() {
    local free c all=$*
    # The media keys: nobody presses them here.
    mapfile -t free < <(xmodmap -pke | awk '$4 ~ /^XF86/ { print $2 }')
    local n=0 seen=""
    for ((i = 0; i < ${#all}; i++)); do
        c=${all:i:1}
        [[ $c == [[:ascii:]] || $seen == *"$c"* ]] && continue
        seen+=$c
        [ "$n" -lt "${#free[@]}" ] || fail "no free key for $c"
        xmodmap -e "keycode ${free[n]} = $(printf 'U%04X' "'$c")" || fail "cannot map $c"
        n=$((n + 1))
    done
    sleep 0.3
}
# The in-place editor grows its window after the first character: a pause lets it settle.
# The first key a new editor gets may be lost: a blank, taken back, goes first.
type_text() { xdotool key space; sleep 0.5; xdotool key BackSpace; sleep 0.5; xdotool type --delay 150 "$1"; sleep 0.5; }
map_chars '東京都千代田区霞が関一丁目山田太郎様宛名ラベル'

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

# 3. A vertical address in two columns (the text tool from the menu by keyboard, a tall frame
#    at the right, typed in Japanese, made vertical with 縦書き on the text bar) and a name
#    across the middle.
vertical_text() {  # x0 x1 text
    local attempt try w h
    for attempt in 1 2 3; do
        focus "$main"
        xdotool key alt+o t
        text_frame "$1" $((py + 20)) "$2" $((py + ph - 20))
        type_text "$3"
        shot "typed"
        xdotool key Escape
        sleep 0.6
        # 縦書き, once the selected text has enabled it.
        for try in 1 2 3 4 5; do
            xdotool mousemove 607 63 click 1
            sleep 0.6
            taller_than_wide "$1" $((py + 10)) $(($2 - $1)) $((ph - 20)) && break
            [ "$try" -lt 5 ] || fail "$3 did not turn vertical"
        done
        read -r w h < <(ink "$1" $((py + 10)) $(($2 - $1)) $((ph - 20)))
        long_enough "$h" "$3" && break
        # A character was lost on its way: the object goes (it is still selected), again.
        log "$3: ${h}px of text, typing it again"
        xdotool key Delete
        sleep 0.4
        [ "$attempt" -lt 3 ] || fail "$3 was not typed whole"
    done
    # A click on an empty place ends the selection (typing on a selected text edits it).
    xdotool mousemove $((px + 100)) $((py + ph - 40)) click 1
    sleep 0.4
}
vertical_text $((px + pw - 130)) $((px + pw - 30)) '東京都千代田区'
vertical_text $((px + pw - 250)) $((px + pw - 150)) '霞が関一丁目'
shot address-vertical
for attempt in 1 2 3; do
    focus "$main"
    xdotool key alt+o t
    text_frame $((px + 200)) $((py + 170)) $((px + 760)) $((py + 330))
    type_text '山田太郎様'
    xdotool key Escape
    sleep 0.6
    read -r w h < <(ink $((px + 190)) $((py + 160)) 580 180)
    long_enough "$w" '山田太郎様' && break
    log "the name: ${w}px of text, typing it again"
    xdotool key Delete
    sleep 0.4
    [ "$attempt" -lt 3 ] || fail "the name was not typed whole"
done
# A click on an empty place ends the selection (typing on a selected text edits it).
xdotool mousemove $((px + 100)) $((py + ph - 40)) click 1
sleep 0.4
# 4. A rectangle in the upper left corner.
xdotool key alt+o r
drag $((px + 30)) $((py + 30)) $((px + 230)) $((py + 130))
sleep 0.3
shot design
log "address, name and rectangle drawn"

# 5. Save: 上書き保存 of a new document asks for the name.
xdotool key ctrl+s
save=$(window '^名前を付けて保存') || fail "no save dialog"
focus "$save"
doc=$work/docs/宛名ラベル.vmd
xdotool key ctrl+a
type_text "$doc"
shot save-dialog
xdotool key Return
window '^モリバンテラ２ - 宛名ラベル' >/dev/null || fail "not saved under the name"
[ -s "$doc" ] || fail "$doc not written"
head -c 6 "$doc" | grep -q '^VDR-DT$' || fail "$doc has no signature"
log "saved $doc"

# 6. Print to PDF from the print dialog.
focus "$main"
xdotool key ctrl+p
printdlg=$(window 'シート印刷') || fail "no print dialog"
sleep 0.5
shot print-dialog
eval "$(xdotool getwindowgeometry --shell "$printdlg")"
log "print dialog at $X,$Y ${WIDTH}x$HEIGHT"
pdf=$work/docs/atena.pdf
# Without a print queue the dialog offers "PDF ファイルに出力": the file field, then 印刷.
xdotool mousemove $((X + 218)) $((Y + 81)) click 1
sleep 0.2
xdotool type --delay 20 "$pdf"
sleep 0.3
shot print-to-pdf
xdotool mousemove $((X + 64)) $((Y + 585)) click 1
for _ in $(seq 100); do [ -s "$pdf" ] && break; sleep 0.1; done
sleep 1
[ -s "$pdf" ] || fail "no PDF printed"
# -raw: in drawing order, so that a vertical column reads top to bottom.
pdftotext -raw "$pdf" "$work/atena.txt" || fail "pdftotext"
text=$(tr -d ' \n' <"$work/atena.txt")
for want in 山田太郎様 東京都千代田区 霞が関一丁目; do
    [[ $text == *"$want"* ]] || fail "the PDF's text lacks $want: $(head -c 300 "$work/atena.txt")"
done
names=$(grep -o 山田太郎様 <<<"$text" | wc -l)
[ "$names" -eq 12 ] || fail "$names names printed, not one on each of the 12 labels"
log "printed $pdf: the name on all 12 labels, the address top to bottom"
pdftoppm -r 50 -png -f 1 -l 1 "$pdf" "$work/page" && cp "$work"/page*.png "$shots/$(printf %02d $((step + 1)))-pdf-page.png" && step=$((step + 1))

# The about box from the help menu.
focus "$main"
xdotool mousemove $((px + 100)) $((py + ph - 40)) click 1
sleep 0.3
xdotool key alt+h a
about=$(window '^ﾊﾞｰｼﾞｮﾝ情報') || fail "no about box"
sleep 0.3
shot about-box
focus "$about"
xdotool key Return
sleep 0.3

# 7. Quit (終了, Alt+X): the document was saved, so no question; the program ends.
focus "$main"
xdotool mousemove $((px + 100)) $((py + ph - 40)) click 1
sleep 0.3
xdotool key alt+x
gone "$first" || { shot quit-question; fail "the program did not end"; }
wait "$first"; rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
log "quit"

# 8. Started again with the saved file; a second start hands over another file and ends.
cp "$doc" "$work/docs/控え.vmd"
"$program" "$doc" >"$work/program2.log" 2>&1 &
again=$!
pids+=("$again")
main=$(window '^モリバンテラ２ - 宛名ラベル') || fail "the saved file did not open"
sleep 0.5
shot reopened
timeout 20 "$program" "$work/docs/控え.vmd" >"$work/program3.log" 2>&1; rc=$?
[ "$rc" -eq 0 ] || fail "the second start ended with $rc: $(cat "$work/program3.log")"
[ "$(xdotool search --onlyvisible --name '^モリバンテラ２' | wc -l)" -ge 1 ] || fail "no window"
window '^モリバンテラ２ - 控え' >/dev/null || fail "the handed-over file did not open"
sleep 0.5
shot handed-over
# Both documents are open in the first program: its document menu lists them.
focus "$main"
xdotool key alt+w
sleep 0.5
shot window-menu
xdotool key Escape
log "a second start handed its file over"
focus "$main"
xdotool key alt+x
gone "$again" || { shot quit-question; fail "the program did not end"; }
log "done: screenshots in $shots"
