#!/bin/bash
# Merge printing set up by a user on the installed program under a private Xvfb, driven by
# xdotool with keyboard navigation, accelerators, window titles and a few clicks placed inside a
# dialog: 新規作成 by product number MB-2112, オブジェクト → 差込 (the merge settings: kind TEXT and
# the data folder, 並べ替え by フリガナ, プレビュー, OK), a merge text from the name wizard with 様,
# one from the postal wizard with 〒, 上書き保存 through the save dialog, 終了.
# Usage: merge_walk.sh BUILD_DIR CMAKE DATA_FOLDER DOCUMENT. Exit 77 (skipped) when an X tool is
# missing. A picture of every dialog (cut to the dialog) goes to $MB_XDO_SHOTS.
set -u
data=$3
document=$4
NAME=merge-walk
. "$(dirname "$0")/../install/xdo-common.sh"
xdo_setup "$1" "$2"
# The display pipe is read: closed here, so that the clean-up's wait ends with the X server.
exec 5>&-

# The dialog's picture: the screen cut to its window.
dialog_shot() {
    sleep 0.4
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root "$work/screen.png" 2>/dev/null
    convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$shots/$2.png"
}
# Waits up to 10 seconds for every window titled like $1 to close.
closed() {
    local _
    for _ in $(seq 100); do
        [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}
# A click at (x, y) inside the window.
click_in() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
    sleep 0.4
}

# 1. Started without a document; 新規に作成する → the paper by product number.
start_program
program_pid=$started
start=$(window '^モリバンテラ２$') || fail "no start dialog"
focus "$start"
xdotool key Return
paper=$(window '^用紙設定') || fail "no paper dialog"
focus "$paper"
xdotool type --delay 40 'MB-2112'
sleep 0.3
xdotool key Return
main=$(window '^モリバンテラ２ - ') || fail "no new document"
sleep 0.5
log "new document of MB-2112"

# 2. オブジェクト → 差込: without merge data the merge settings come first.
focus "$main"
xdotool key alt+o
sleep 0.4
xdotool key p
choice=$(window '^差込データベース選択$') || fail "no database choice"
focus "$choice"
xdotool key t Tab   # the kind TEXT, then the folder box
xdotool type --delay 30 "$data"
dialog_shot "$choice" 01-database-choice
xdotool key Return
settings=$(window '^差込データベース設定') || fail "no merge table settings"
dialog_shot "$settings" 02-table-settings
focus "$settings"
# 再指定 has the focus: Tab Tab is 抽出条件, Tab Tab Tab 並べ替え.
xdotool key Tab Tab Tab space
sort=$(window '^並べ替え設定') || fail "no sort dialog"
focus "$sort"
xdotool key Home Down Down   # 姓, 名, フリガナ
xdotool key Tab Tab space    # 昇順 >
dialog_shot "$sort" 03-sort
xdotool key Return
closed '^並べ替え設定' || fail "sort dialog stays"
focus "$settings"
xdotool key Tab space        # プレビュー
preview=$(window '^プレビュー') || fail "no preview"
dialog_shot "$preview" 04-preview
focus "$preview"
xdotool key Return
closed '^プレビュー' || fail "preview stays"
dialog_shot "$settings" 05-table-settings-sorted
focus "$settings"
xdotool key Return
closed '^差込データベース設定' || fail "merge settings stay"
log "merge data chosen and sorted"

# 3. A merge text across the upper part from the name wizard: 姓, 名, a full-width blank, 様.
read -r px py pw ph < <(plane)
[ "${pw:-0}" -gt 200 ] || fail "no card plane ($px $py $pw $ph)"
focus "$main"
drag $((px + pw / 10)) $((py + ph / 8)) $((px + pw * 9 / 10)) $((py + ph * 2 / 5))
item=$(window '^差込項目選択') || fail "no merge item dialog"
focus "$item"
dialog_shot "$item" 06-item-field
click_in "$item" 130 20     # 差込オプション指定
click_in "$item" 90 73      # 姓・名項目の連結
xdotool key Tab             # 姓フィールド keeps 姓
xdotool key Tab Down        # 名フィールド: 名
xdotool key Tab Down Down   # 姓・名の間: 空白(全角)
xdotool key Tab Down        # 敬称: 様
dialog_shot "$item" 07-name-wizard
xdotool key Return
closed '^差込項目選択' || fail "name wizard stays"
log "name wizard"

# 4. A merge text below it from the postal wizard: ７桁(-あり) with 〒.
focus "$main"
xdotool key alt+o
sleep 0.4
xdotool key p
sleep 0.4
drag $((px + pw / 10)) $((py + ph * 3 / 5)) $((px + pw * 3 / 5)) $((py + ph * 17 / 20))
item=$(window '^差込項目選択') || fail "no merge item dialog"
focus "$item"
click_in "$item" 130 20     # 差込オプション指定
click_in "$item" 70 101     # 郵便番号の表記
xdotool key Tab Down Down Down   # the field 郵便番号 (姓, 名, フリガナ, 郵便番号)
click_in "$item" 320 220    # ７桁(-あり)
click_in "$item" 520 219    # 〒マーク あり
dialog_shot "$item" 08-postal-wizard
xdotool key Return
closed '^差込項目選択' || fail "postal wizard stays"
sleep 0.5
import -window root "$shots/09-card.png"
log "postal wizard"

# 5. 上書き保存 of the new document asks for a name; then 終了.
focus "$main"
xdotool key ctrl+s
save=$(window '^名前を付けて保存') || fail "no save dialog"
focus "$save"
dialog_shot "$save" 10-save
xdotool type --delay 30 "$document"
xdotool key Return
closed '^名前を付けて保存' || fail "save dialog stays"
for _ in $(seq 50); do [ -s "$document" ] && break; sleep 0.1; done
[ -s "$document" ] || fail "nothing saved"
focus "$main"
xdotool key alt+x
gone "$program_pid" || fail "the program does not end"
log "saved and ended"
exit 0
