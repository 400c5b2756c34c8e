#!/usr/bin/env bash
# The Windows build's tests under Wine: every test program through ctest, with Wine as the
# cross build's emulator; then zdk.exe's DDR bin and loader against the Linux zdk's, byte for
# byte; zdk.exe runs taking turns on one file; the window on a virtual X server, driven
# through real input.
# Usage: test_windows.sh BUILD HOST_BUILD
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
host_build=$(cd "$2" && pwd)
jobs=${JOBS:-$(nproc)}
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/ze_dramkit/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== A Wine prefix in $WINEPREFIX"
    wineboot --init >/dev/null 2>&1
fi
wineserver --wait 2>/dev/null || true
# What tests left in the Windows temporary folder, which no reboot empties here.
rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/*
# Wine hands no QT_ variable of the environment on to a Windows program; values in the
# prefix's environment reach every program. The tests run offscreen, on a desktop-sized screen;
# Qt's messages go to standard error, where ctest shows them, not to a debugger.
set_wine_environment() {
    if [ -n "$2" ]; then
        wine reg add 'HKCU\Environment' /v "$1" /d "$2" /f >/dev/null 2>&1
    else
        wine reg delete 'HKCU\Environment' /v "$1" /f >/dev/null 2>&1 || true
    fi
}
# Without its drive, which the option's colon would cut: the tests start on drive Z:.
set_wine_environment QT_QPA_PLATFORM \
    "offscreen:configfile=$source_dir/tests/support/screen_1920x1080.json"
set_wine_environment QT_FORCE_STDERR_LOGGING 1
wineserver --wait 2>/dev/null || true

echo "== The tests under Wine"
status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=$?

echo "== zdk.exe against the Linux zdk"
set_wine_environment QT_QPA_PLATFORM ""
"$here/check_same_bytes.sh" "$host_build/stage" "$build/stage" || status=$?

echo "== zdk.exe runs on one file"
"$here/check_writers.sh" "$build/stage" || status=$?

echo "== The window under Wine on a virtual X server"
"$here/check_window.sh" "$build/stage" || status=$?
exit $status
