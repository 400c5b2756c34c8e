#!/usr/bin/env bash
# The window under Wine on a virtual X server, as a person uses it: the start window with the
# ZE7560 chosen, the editor, the sample's path typed and confirmed, one value changed in the
# table, generate; the report box names the written file and the change. Its text is read as a
# person copies it, with Ctrl+C. The forms place every widget at a fixed position.
# Usage: check_window.sh WINDOWS_STAGE
set -euo pipefail
stage=$1
scratch=$(mktemp -d)
# A prefix of its own: the tests' one makes every Qt program offscreen.
export WINEPREFIX=${XDG_CACHE_HOME:-$HOME/.cache}/ze_dramkit/wine-window
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
export DISPLAY=":$(( ($$ % 400) + 900 ))"
Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
finish() {
    wineserver -k 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    rm -rf "$scratch"
}
trap finish EXIT
fail() {
    echo "FAILED: the window under Wine: $*" >&2
    cat "$scratch/app.log" >&2 2>/dev/null || true
    exit 1
}
[ -f "$WINEPREFIX/system.reg" ] || wineboot --init >/dev/null 2>&1
cp -r "$stage" "$scratch/stage"
(cd "$scratch/stage" && exec wine ze_dramkit.exe >"$scratch/app.log" 2>&1) &
disown

# The id of a shown window of a title, waiting for it; with a second argument, one other than
# that window.
shown_window() {
    for _ in $(seq 1 300); do
        for window in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            [ "$window" != "${2:-}" ] && { echo "$window"; return 0; }
        done
        sleep 0.2
    done
    fail "no window named $1 appeared"
}
wait_for_file() {
    for _ in $(seq 1 300); do
        [ -e "$1" ] && return 0
        sleep 0.2
    done
    fail "$1 was not written"
}

start=$(shown_window '^Zenkora Dramkit V1.01$')
xdotool mousemove --window "$start" 250 155 click 1 sleep 0.5 key Down key Return sleep 0.3
xdotool mousemove --window "$start" 227 201 click 1
editor=$(shown_window '^Zenkora Dramkit V1.01$' "$start")
xdotool mousemove --window "$editor" 110 40 click 1 sleep 0.2 key ctrl+a \
    type --delay 10 samples/ze7560_lpddr4x.bin
xdotool mousemove --window "$editor" 437 41 click 1
wait_for_file "$scratch/stage/output/gen_param.txt"
# lp4_freq, the second row of the COMMON table, from 2112 to 1866.
sleep 1
xdotool mousemove --window "$editor" 230 177 click --repeat 2 1 sleep 0.3 key ctrl+a \
    type --delay 20 1866
xdotool key Return sleep 0.3
xdotool mousemove --window "$editor" 610 41 click 1
written=$scratch/stage/samples/ze7560_lpddr4x_new.bin
wait_for_file "$written"
box=$(shown_window '^Information$')
xdotool windowfocus --sync "$box" key ctrl+c
sleep 1
report=$(xclip -o -selection clipboard 2>/dev/null || true)
case $report in
*"samples/ze7560_lpddr4x_new.bin"*"lp4_freq: 2112 => 1866"*) ;;
*) fail "the report box does not name the written file and the change: $report" ;;
esac
# zdk.exe ends its lines as Windows does.
value=$(cd "$scratch/stage" && wine zdk.exe get samples/ze7560_lpddr4x_new.bin lp4_freq 2>/dev/null | tr -d "\r")
[ "$value" = 1866 ] || fail "the written file holds lp4_freq=$value"
echo "the window under Wine wrote samples/ze7560_lpddr4x_new.bin and reported it"
