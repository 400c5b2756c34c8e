#!/usr/bin/env bash
# Runs a Windows program under Wine, as ctest's emulator for the cross build: with the Qt and
# MinGW runtime DLLs on its path, in the Wine prefix of the cache, Wine's own chatter off.
# Usage: wine_run.sh QT_BIN PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
qt_bin=$1
shift
triplet=x86_64-w64-mingw32
gcc_dir=$(dirname "$("$triplet-g++-posix" -print-libgcc-file-name)")
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/ze_dramkit/wine}
# Wine shows the build machine's root as drive Z:.
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
export WINEPATH="$(windows_path "$qt_bin");$(windows_path "$gcc_dir");$(windows_path "/usr/$triplet/lib")"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Under Wine a Qt Test program's own standard output does not arrive through a pipe: its log
# goes to a file, passed on when it ends.
case $(basename "$1") in
test_*.exe)
    log=$(mktemp)
    status=0
    wine "$@" -o "$(windows_path "$log"),txt" || status=$?
    cat "$log"
    rm -f "$log"
    exit $status
    ;;
esac
exec wine "$@"
