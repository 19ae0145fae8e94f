# Shared helpers for the xdotool sessions on the installed program under Xvfb. Source it after
# setting NAME (a short word for logs and folders), then call xdo_setup BUILD_DIR CMAKE.
# It installs into a temporary prefix, starts a private X server on a free display, makes the
# user's folders private and places the main window at the screen's top left (there is no
# window manager). Screenshots go to $MB_XDO_SHOTS (default: $work/shots, printed at the end);
# MB_XDO_KEEP=1 keeps the temporary tree. Exit 77 (skipped) when an X tool is missing.

xdo_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
}

log() { echo "[$NAME] $*"; }
fail() { echo "[$NAME] FAILED: $*"; shot failure; exit 1; }

step=0
# A screenshot of the whole screen, numbered in the order taken.
shot() { step=$((step + 1)); import -window root "$shots/$(printf %02d $step)-$1.png" 2>/dev/null; }

xdo_setup() {
    local build=$1 cmake=$2
    xdo_require Xvfb xdotool import convert
    work=$(mktemp -d "/tmp/mb-$NAME.XXXXXX")
    shots=${MB_XDO_SHOTS:-$work/shots}
    mkdir -p "$shots" "$work/home/.config/VEMDOR" "$work/run" "$work/docs"
    chmod 700 "$work/run"
    "$cmake" --install "$build" --prefix "$work/usr" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
    program=$work/usr/bin/moribantera
    cli=$work/usr/bin/moribantera-cli

    # A private X server on a free display (the server picks the number and reports it).
    exec 5> >(cat >"$work/display")
    Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    local _
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=:$(head -1 "$work/display")
    pids=()
    trap xdo_cleanup EXIT

    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
    export XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb LANG=ja_JP.UTF-8 LC_ALL=C.UTF-8
    unset QT_QPA_PLATFORMTHEME
    local key='VEMDOR\%U30E2%U30EA%U30D0%U30F3%U30C6%U30E9%UFF12\1.0\Settings'
    printf '[Software]\n%s\\MainWinMaximized=false\n%s\\MainWinLeft=0\n%s\\MainWinTop=0\n%s\\MainWinRight=1270\n%s\\MainWinBottom=880\n' \
        "$key" "$key" "$key" "$key" "$key" >"$work/home/.config/VEMDOR/moribantera2.ini"
}

xdo_cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    echo "[$NAME] screenshots in $shots"
    [ -z "${MB_XDO_KEEP:-}" ] && rm -rf "$work/usr" "$work/home"
}

# Starts the program with the given arguments in the background; its id is in $started.
start_program() {
    "$program" "$@" >>"$work/program.log" 2>&1 &
    started=$!
    pids+=("$started")
}

# The visible window whose title matches, waiting up to $2 seconds (default 15).
window() {
    local id _
    for _ in $(seq $((${2:-15} * 10))); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# The visible window with a title matching $1 and a size below 600 × 400 (a dialog or a message
# box), waiting up to $2 seconds (default 15).
small_window() {
    local id _ WIDTH HEIGHT X Y SCREEN WINDOW
    for _ in $(seq $((${2:-15} * 10))); do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$id")"
            if [ "$WIDTH" -lt 600 ] && [ "$HEIGHT" -lt 400 ]; then echo "$id"; return 0; fi
        done
        sleep 0.1
    done
    return 1
}
# True when no visible window matches $1 after a short settling time.
no_window() { sleep "${2:-1}"; [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }
focus() { xdotool windowfocus --sync "$1"; sleep 0.2; }
# Waits up to 10 seconds for the process to end.
gone() { local _; for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done; return 1; }
# The title of the main window (the one whose title starts with the program's name and a dash).
main_title() { xdotool getwindowname "$(window '^モリバンテラ２ - ' 5)" 2>/dev/null; }
# Waits up to 10 seconds for the main window's title to match $1.
wait_title() {
    local _
    for _ in $(seq 100); do [[ "$(main_title)" =~ $1 ]] && return 0; sleep 0.1; done
    return 1
}
# The box of the white drawing plane inside the main window's central part: "x y w h".
plane() {
    import -window root "$work/plane.png" 2>/dev/null
    convert "$work/plane.png" -crop 1270x560+0+95 +repage -fill black +opaque white -fill white -opaque white -trim \
        -format '%w %h %X %Y' info: | awk '{ sub(/^\+/, "", $3); sub(/^\+/, "", $4); print $3, $4 + 95, $1, $2 }'
}
# A drag with the left button, in steps with short pauses so that the program sees the press,
# the moves and the release as separate events.
drag() {
    xdotool mousemove "$1" "$2"; sleep 0.1
    xdotool mousedown 1; sleep 0.1
    xdotool mousemove $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 )); sleep 0.1
    xdotool mousemove "$3" "$4"; sleep 0.1
    xdotool mouseup 1; sleep 0.6
}
# Japanese text: xdotool maps each character onto a spare key and maps it back when done, so
# it goes slowly enough for the program to read each mapping before the next replaces it.
type_text() { xdotool type --delay 250 "$1"; sleep 0.5; }
# Types a path into the focused file dialog's name box and accepts it (slowly when it holds
# characters that xdotool has to map onto spare keys).
type_path() {
    local delay=20
    LC_ALL=C grep -q '[^ -~]' <<<"$1" && delay=250
    xdotool key ctrl+a
    xdotool type --delay "$delay" "$1"
    sleep 0.3
    xdotool key Return
    sleep 0.8
}
# Answers the message box titled like the program with the button's mnemonic key (y, n, a, o)
# or Escape (キャンセル); fails when no box comes up.
answer() {
    local box
    box=$(small_window '^モリバンテラ２' 10) || fail "no question for answer $1"
    focus "$box"
    shot "question-$1"
    case $1 in
        cancel) xdotool key Escape ;;
        *) xdotool key "alt+$1" ;;
    esac
    sleep 0.8
}
# What `moribantera-cli info` says about a document.
info_of() { "$cli" info "$1" 2>&1; }
