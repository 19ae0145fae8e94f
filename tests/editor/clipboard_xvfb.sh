#!/bin/bash
# Two processes on a private X server: the objects copied by one arrive in the other byte for
# byte; text and a PNG offered by xclip are pasted as a text object and an illustration.
# Usage: clipboard_xvfb.sh HELPER
set -euo pipefail
helper=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb HELPER="$helper" WORK="$work" KEEP_PICTURE="${KEEP_PICTURE:-}"

xvfb-run -a -s "-screen 0 1024x768x24" bash -euo pipefail -c '
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() {  # expect FILE TEXT...: FILE holds exactly these lines
    local file=$1; shift
    printf "%s\n" "$@" | diff -u - "$file" || fail "unexpected paste result"
}

# 1. copy in one process, paste in another
"$HELPER" copy "$WORK/copied" "$WORK/ready" & copier=$!
for _ in $(seq 100); do [ -e "$WORK/ready" ] && break; sleep 0.1; done
[ -e "$WORK/ready" ] || fail "the copying process did not start"
# another program sees the formats in order and receives the pictures
xclip -selection clipboard -o -t TARGETS | grep -v -e TARGETS -e MULTIPLE -e TIMESTAMP -e SAVE_TARGETS > "$WORK/targets"
expect "$WORK/targets" application/x-vdr-cf application/x-vdr-cd image/svg+xml image/png
xclip -selection clipboard -o -t image/png > "$WORK/picture-out.png"
[ "$(head -c 8 "$WORK/picture-out.png" | od -An -tx1 | tr -d " \n")" = 89504e470d0a1a0a ] || fail "no PNG"
xclip -selection clipboard -o -t image/svg+xml > "$WORK/picture-out.svg"
grep -q "<svg" "$WORK/picture-out.svg" || fail "no SVG"
[ -n "${KEEP_PICTURE:-}" ] && cp "$WORK/picture-out.png" "$KEEP_PICTURE"
"$HELPER" paste "$WORK/pasted" > "$WORK/out1"
expect "$WORK/out1" "list 7"
cmp "$WORK/copied" "$WORK/pasted" || fail "the pasted objects differ from the copied ones"
echo "objects: $(stat -c %s "$WORK/copied") bytes identical"

# 2. text from another program: CR LF, a lone CR and a lone LF all end lines
printf "山田太郎\r\n営業部\r東京都千代田区\n〒100-0001" | xclip -selection clipboard -i
wait "$copier" || fail "the copying process did not end when it lost the clipboard"
"$HELPER" paste "$WORK/unused" > "$WORK/out2"
expect "$WORK/out2" "text" "line:山田太郎" "line:営業部" "line:東京都千代田区" "line:〒100-0001"

# 3. CP932 text offered with its charset
printf "\x8a\x94\x8e\xae\x89\xef\x8e\xd0\r\n\x82\xa0" | xclip -selection clipboard -t "text/plain;charset=Shift_JIS" -i
"$HELPER" paste "$WORK/unused" > "$WORK/out3"
expect "$WORK/out3" "text" "line:株式会社" "line:あ"

# 4. a PNG becomes an illustration of its own pixel size
"$HELPER" png "$WORK/picture.png" 123 45
xclip -selection clipboard -t image/png -i "$WORK/picture.png"
"$HELPER" paste "$WORK/unused" > "$WORK/out4"
expect "$WORK/out4" "illust 123x45"
# 5. the question at exit needs a clipboard manager: none until one owns CLIPBOARD_MANAGER
[ "$("$HELPER" probe)" = none ] || fail "a clipboard manager was seen where none runs"
"$HELPER" manager "$WORK/manager-ready" & manager=$!
for _ in $(seq 100); do [ -e "$WORK/manager-ready" ] && break; sleep 0.1; done
[ "$("$HELPER" probe)" = manager ] || fail "the clipboard manager was not seen"
kill "$manager"; wait "$manager" || true
echo "all clipboard steps passed"
'
