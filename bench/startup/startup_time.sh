#!/bin/bash
# Start-up time of the installed program to an interactive window: from the exec to the moment
# the window shows the document named on the command line (its caption is set once the event
# loop runs and the file is open). "cold" drops the page cache first (root only), "warm" runs
# right after. Usage: startup_time.sh BUILD_DIR [RUNS]
set -u
build=$1
runs=${2:-5}
work=$(mktemp -d /tmp/mb-startup.XXXXXX)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/usr" >/dev/null
exec 5> >(cat >"$work/display")
Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
exec 5>&-
mkdir -p "$work/home" "$work/run" && chmod 700 "$work/run"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb
QT_QPA_PLATFORM=offscreen "$work/usr/bin/moribantera-cli" new --paper MB-2112 "$work/doc.vmd" >/dev/null

one() {
    local start end
    start=$(date +%s.%N)
    "$work/usr/bin/moribantera" "$work/doc.vmd" >/dev/null 2>&1 &
    local pid=$!
    until xdotool search --onlyvisible --name '^モリバンテラ２ - doc' >/dev/null 2>&1; do sleep 0.005; done
    end=$(date +%s.%N)
    kill "$pid"; wait "$pid" 2>/dev/null
    echo "$end - $start" | bc
}
for kind in cold warm; do
    times=()
    for _ in $(seq "$runs"); do
        if [ "$kind" = cold ]; then sync; echo 3 >/proc/sys/vm/drop_caches 2>/dev/null || { echo "cold: cannot drop the page cache (not root)"; break; }; fi
        times+=("$(one)")
    done
    [ ${#times[@]} -gt 0 ] && printf '%s: %s s (runs: %s)\n' "$kind" "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (${#times[@]} + 1) / 2 ))p")" "${times[*]}"
done
