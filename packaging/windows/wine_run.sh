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
exec wine "$@"
