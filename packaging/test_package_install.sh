#!/bin/sh
# Builds the Debian package, unpacks it into a scratch root, and starts the installed launcher
# on a private X server as a fresh user would: the start window must appear.
set -eu
build_dir=$1
desktop_file=$2

scratch=$(mktemp -d)
server_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

desktop-file-validate "$desktop_file"

cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch/pkg" >/dev/null
deb=$(ls "$scratch"/pkg/*.deb)
dpkg-deb --info "$deb" | grep -q 'Depends:.*libqt6widgets6'
dpkg -x "$deb" "$scratch/root"

launcher="$scratch/root/usr/bin/ze_dramkit"
test -x "$launcher"
test -x "$scratch/root/usr/lib/ze_dramkit/resource/tools/dramkit"
test -f "$scratch/root/usr/lib/ze_dramkit/resource/config/ddrbin_param.csv"
test -f "$scratch/root/usr/share/applications/ze_dramkit.desktop"
test -f "$scratch/root/usr/share/icons/hicolor/64x64/apps/ze_dramkit.png"

# zdk on the PATH finds the installed tools and tables relative to itself.
test -f "$scratch/root/usr/share/man/man1/zdk.1"
baud=$("$scratch/root/usr/bin/zdk" get "$scratch/root/usr/lib/ze_dramkit/samples/ze7560_lpddr4x.bin" uart_baud)
test "$baud" = 1500000

display=":$(( ($$ % 500) + 100 ))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server_pid=$!
sleep 1

HOME="$scratch/home" XDG_DATA_HOME="" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    "$launcher" >"$scratch/app.log" 2>&1 &
app_pid=$!

shown=no
for _ in $(seq 1 100); do
    if DISPLAY="$display" xwininfo -root -tree 2>/dev/null | grep -q '"Zenkora Dramkit V1.01"'; then
        shown=yes
        break
    fi
    sleep 0.2
done
if [ "$shown" != yes ]; then
    echo "the start window did not appear"
    cat "$scratch/app.log"
    exit 1
fi

work="$scratch/home/.local/share/ze_dramkit"
test -L "$work/resource"
test -d "$work/output"
test -w "$work/samples/ze7560_lpddr4x.bin"
echo "package installs and starts: $(basename "$deb")"
