#!/usr/bin/env bash
# Builds the Windows programs with MinGW against the Qt that build_qt.sh made, lays out the
# folder a user unzips (the programs, resource/, samples/ and every DLL and plugin they load)
# in BUILD/stage, and zips it as BUILD/ze_dramkit-windows-VERSION.zip.
# Usage: build_windows.sh BUILD HOST_BUILD (HOST_BUILD: a Linux build, for its samplegen)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
host_build=$(cd "$2" && pwd)
jobs=${JOBS:-$(nproc)}
triplet=x86_64-w64-mingw32

# Qt is built with every core there is: it is built once per machine.
echo "== Qt for Windows"
qt=$(JOBS=$(nproc) "$here/build_qt.sh")

echo "== The programs and tests against $qt"
cmake -S "$source_dir" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$here/wine_run.sh;$qt/bin" \
    -DZE_HOST_SAMPLEGEN="$host_build/tools/samplegen"
cmake --build "$build" --parallel "$jobs"

stage=$build/stage
# The DLLs a program or plugin loads, found beside Qt and in the MinGW runtime, with those they
# load in turn; the system's own are left to Windows.
runtime_dirs=("$qt/bin" "$(dirname "$("$triplet-g++-posix" -print-libgcc-file-name)")"
              "/usr/$triplet/lib")
find_dll() {
    local dir
    for dir in "${runtime_dirs[@]}"; do
        if [ -f "$dir/$1" ]; then
            echo "$dir/$1"
            return
        fi
    done
}
deploy_dlls() {
    local into=$1
    shift
    local queue=("$@") seen=" " binary dll path
    while [ ${#queue[@]} -gt 0 ]; do
        binary=${queue[0]}
        queue=("${queue[@]:1}")
        for dll in $("$triplet-objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
            case $seen in *" $dll "*) continue ;; esac
            seen="$seen$dll "
            path=$(find_dll "$dll")
            [ -n "$path" ] || continue
            cp "$path" "$into/"
            queue+=("$path")
        done
    done
}

echo "== Staging $stage"
# The platform plugin, the native style, and the icon reader for the window icon.
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll; do
    mkdir -p "$stage/$(dirname "$plugin")"
    cp "$qt/plugins/$plugin" "$stage/$plugin"
done
deploy_dlls "$stage" "$stage"/*.exe "$stage"/platforms/*.dll "$stage"/styles/*.dll \
    "$stage"/imageformats/*.dll
# The tools run in the user's folder, where Windows does not look for the program's DLLs.
deploy_dlls "$stage/resource/tools" "$stage"/resource/tools/*.exe

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip_file=$build/ze_dramkit-windows-$version.zip
rm -f "$zip_file"
# The zip holds one folder, named like the zip, as a user expects to unpack it.
top=ze_dramkit-windows-$version
rm -rf "$build/zip" && mkdir -p "$build/zip"
cp -r "$stage" "$build/zip/$top"
rm -rf "$build/zip/$top/output"
(cd "$build/zip" && zip -q -X -r "$zip_file" "$top")
rm -rf "$build/zip"
echo "Built $zip_file"
