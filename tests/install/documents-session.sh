#!/bin/bash
# Two documents in the installed program under Xvfb, driven by xdotool: one opened from the
# command line and one through 追加して開く, switched between through the ウィンドウ menu and
# between the sheet view and the card editor, modified, and the window closed with the save
# questions answered in several ways. After every run the files on disk are what the answers
# said: byte-equal to what was there before, or saved with the new object (moribantera-cli info).
# Usage: documents-session.sh BUILD_DIR CMAKE [DRAG_SOURCE]. Exit 77 (skipped) when an X tool is missing.
set -u
NAME=documents
. "$(dirname "$0")/xdo-common.sh"
xdo_setup "$1" "$2"

docs=$work/docs
"$cli" new --paper MB-2112 "$docs/asagao.vmd" >/dev/null || fail "cli new"
"$cli" new --paper MB-2112 "$docs/himawari.vmd" >/dev/null || fail "cli new"
cp "$docs/asagao.vmd" "$work/a.orig"
cp "$docs/himawari.vmd" "$work/b.orig"
a=$docs/asagao.vmd
b=$docs/himawari.vmd
rects() { info_of "$1" | grep -c 'rectangle\|四角'; }
[ "$(rects "$a")" = 0 ] || fail "a new document already has a rectangle"

# Switches to the document listed at position $1 (1 = first) of the ウィンドウ menu.
from_menu() {
    focus "$main"
    xdotool key alt+w
    sleep 0.5
    local _
    for _ in $(seq $(($1 - 1))); do xdotool key Down; done
    shot "window-menu-$1"
    xdotool key Return
    sleep 0.6
}
# The two views through the text bar's buttons シート全体表示 and 一片表示 (the window is placed
# at the screen's top left, so they stay where they are).
sheet_view() { focus "$main"; xdotool mousemove 1000 63 click 1; sleep 0.8; }
design_view() { focus "$main"; xdotool mousemove 1083 63 click 1; sleep 0.8; }
# Whether the white plane shown is a whole A4 sheet (taller than wide) or one label (wider).
shown_plane() {
    read -r px py pw ph < <(plane)
    [ "${pw:-0}" -gt 50 ] || { echo none; return; }
    if [ "$ph" -gt "$pw" ]; then echo sheet; else echo card; fi
}
# A rectangle drawn on the card in the card editor.
draw_rectangle() {
    design_view
    read -r px py pw ph < <(plane)
    [ "${pw:-0}" -gt 200 ] && [ "$pw" -gt "$ph" ] || fail "no card plane ($px $py $pw $ph)"
    xdotool key alt+o r
    drag $((px + 40)) $((py + 40)) $((px + 240)) $((py + 140))
    sleep 0.3
}
# Starts the program with both documents (the second opened through 追加して開く) and leaves the
# main window in $main showing himawari.
open_both() {
    start_program "$a"
    first=$started
    main=$(window '^モリバンテラ２ - asagao') || fail "asagao not shown"
    sleep 0.5
    focus "$main"
    xdotool key alt+f d
    dialog=$(window '^開く$') || fail "no open dialog"
    focus "$dialog"
    type_path "$b"
    wait_title '^モリバンテラ２ - himawari( |$)' || fail "himawari not shown after 追加して開く ($(main_title))"
}
same() { cmp -s "$1" "$2"; }

# Run 1: open both, switch between them and between the views, modify himawari, close:
# キャンセル keeps both open and the files as they were; then いいえ closes without saving.
open_both
shot opened-both
log "both open: $(main_title)"
from_menu 1
wait_title '^モリバンテラ２ - asagao( |$)' || fail "the menu did not switch to asagao ($(main_title))"
shot switched-to-a
from_menu 2
wait_title '^モリバンテラ２ - himawari( |$)' || fail "the menu did not switch to himawari ($(main_title))"
[ "$(shown_plane)" = card ] || fail "a document opened outside the card editor"
sheet_view
shot sheet-view
[ "$(shown_plane)" = sheet ] || fail "シート全体表示 did not show the sheet"
# A double click on the first label opens it in the card editor.
read -r px py pw ph < <(plane)
xdotool mousemove $((px + 100)) $((py + 100)) click --repeat 2 --delay 80 1
sleep 0.8
shot label-opened
[ "$(shown_plane)" = card ] || fail "a double click on a label did not open the card editor"
sheet_view
from_menu 1
wait_title '^モリバンテラ２ - asagao( |$)' || fail "the menu did not switch to asagao ($(main_title))"
shot a-in-its-view
from_menu 2
wait_title '^モリバンテラ２ - himawari( |$)' || fail "the menu did not switch to himawari ($(main_title))"
[ "$(shown_plane)" = sheet ] || fail "himawari did not come back in the sheet view"
draw_rectangle
shot modified
from_menu 1
wait_title '^モリバンテラ２ - asagao( |$)' || fail "back to asagao ($(main_title))"
shot a-again
from_menu 2
wait_title '^モリバンテラ２ - himawari( |$)' || fail "back to himawari ($(main_title))"
shot b-again
xdotool key alt+x
answer cancel
kill -0 "$first" 2>/dev/null || fail "the program ended on キャンセル"
main=$(window '^モリバンテラ２ - ') || fail "no main window after キャンセル"
same "$a" "$work/a.orig" && same "$b" "$work/b.orig" || fail "a file changed on キャンセル"
from_menu 1
wait_title '^モリバンテラ２ - asagao( |$)' || fail "asagao no longer open after キャンセル ($(main_title))"
log "キャンセル: both still open, files unchanged"
xdotool key alt+x
answer n
gone "$first" || fail "the program did not end after いいえ"
same "$a" "$work/a.orig" && same "$b" "$work/b.orig" || fail "a file changed on いいえ"
log "いいえ: closed, both files byte-equal to before"

# Run 2: himawari modified, はい saves it; asagao stays as it was.
open_both
draw_rectangle
xdotool key alt+x
answer y
gone "$first" || fail "the program did not end after はい"
same "$a" "$work/a.orig" || fail "asagao changed though it was not modified"
[ "$(rects "$b")" = 1 ] || fail "himawari not saved with its rectangle: $(info_of "$b")"
cp "$b" "$work/b.saved"
log "はい: himawari saved with one rectangle, asagao unchanged"

# Run 3: both modified; the first question offers all five answers: いいえ to the first, はい to
# the second (a question with three answers).
open_both
draw_rectangle
from_menu 1
draw_rectangle
shot both-modified
xdotool key alt+x
answer n
answer y
gone "$first" || fail "the program did not end after いいえ, はい"
# The shown document (asagao) is asked first, then himawari.
same "$a" "$work/a.orig" || fail "asagao saved though answered いいえ"
[ "$(rects "$b")" = 2 ] || fail "himawari not saved after はい: $(info_of "$b")"
log "いいえ then はい: asagao (asked first) unchanged, himawari saved"
cp "$a" "$work/a.now"
cp "$b" "$work/b.now"

# Run 4: both modified, すべていいえ: nothing saved; run 5: すべてはい saves both.
for all in o a; do
    open_both
        draw_rectangle
    from_menu 1
        draw_rectangle
    xdotool key alt+x
    answer "$all"
    gone "$first" || fail "the program did not end after alt+$all"
    no_window '^モリバンテラ２' 0.5 || fail "a question or window left after alt+$all"
    if [ "$all" = o ]; then
        same "$a" "$work/a.now" && same "$b" "$work/b.now" || fail "すべていいえ changed a file"
    fi
done
ra=$(rects "$a")
rb=$(rects "$b")
[ "$ra" = $(($(rects "$work/a.now") + 1)) ] && [ "$rb" = $(($(rects "$work/b.now") + 1)) ] ||
    fail "すべていいえ then すべてはい: expected one more rectangle in each, got $ra and $rb"
log "すべていいえ saved nothing, すべてはい saved both ($ra and $rb rectangles)"
log "passed"
