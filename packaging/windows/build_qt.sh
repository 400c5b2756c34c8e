#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (qtbase and Core5Compat) from Debian's own sources of the Qt
# the host has, with MinGW-w64, into a cache outside the work tree. The cache folder is named
# by the Qt version, the compiler and the configure options, so a machine builds each once.
# Prints the Qt prefix on standard output; everything else goes to standard error, where a
# build log shows it.
set -euo pipefail
exec 3>&1 1>&2

here=$(cd "$(dirname "$0")" && pwd)
jobs=${JOBS:-$(nproc)}
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/ze_dramkit
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
compat_version=$(dpkg-query -W -f='${Version}' qt6-5compat-dev)
compiler=$(x86_64-w64-mingw32-g++-posix --version | head -n 1)

# Widgets and the GBK codec are all the programs use. Debian's source lacks the wintab header
# the tablet events need; the host's moc, rcc and uic serve the cross build.
qtbase_options=(
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(gcc -print-multiarch)/cmake
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_printsupport=OFF
)
key=$( { echo "$qt_version $compat_version"; echo "$compiler"; echo "${qtbase_options[*]}";
         cat "$here/mingw-toolchain.cmake"; } | sha256sum | cut -c1-16)
prefix=$cache_root/qt-${qt_version%%+*}-mingw-$key
if [ -f "$prefix/.complete" ]; then
    echo "$prefix" >&3
    exit 0
fi

# Qt's sources as Debian ships them, patches applied, into $work/src: a private apt
# configuration with a deb-src entry for the archive and suite the system already uses, so the
# system's own sources and lists stay as they are.
fetch_sources() {
    rm -rf "$work"
    mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/apt/parts" "$work/src"
    . /etc/os-release
    uri=""
    signed_by=""
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        stanza=$(awk -v RS= -v suite="$VERSION_CODENAME" \
            '/(^|\n)Types:[^\n]*deb/ && $0 ~ "Suites:[^\n]*(^| )" suite "( |\n|$)" { print; exit }' "$f")
        [ -n "$stanza" ] || continue
        uri=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' <<<"$stanza")
        signed_by=$(sed -n 's/^Signed-By:[[:space:]]*//p' <<<"$stanza")
        break
    done
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(awk -v suite="$VERSION_CODENAME" '$1 == "deb" {
                  for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) break
                  if ($(i + 1) == suite) { print $i; exit } }' /etc/apt/sources.list)
    fi
    if [ -z "$uri" ]; then
        echo "build_qt.sh: no apt source for $VERSION_CODENAME found to take Qt's sources from" >&2
        exit 1
    fi
    {
        echo "Types: deb-src"
        echo "URIs: $uri"
        echo "Suites: $VERSION_CODENAME"
        echo "Components: main"
        [ -z "$signed_by" ] || echo "Signed-By: $signed_by"
    } >"$work/apt/parts/qt-sources.sources"
    apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$work/apt/parts"
                 -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache::Archives=$work/apt/archives"
                 -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root")
    apt-get "${apt_options[@]}" update
    (cd "$work/src" && apt-get "${apt_options[@]}" source --download-only \
        "qt6-base=$qt_version" "qt6-5compat=$compat_version")
    (cd "$work/src" && for dsc in *.dsc; do dpkg-source --no-check -x "$dsc"; done)
    touch "$work/src/.extracted"
}

# A build that was stopped goes on where it stopped; its sources are fetched once.
work=$cache_root/work-$key
[ -f "$work/src/.extracted" ] || fetch_sources
qtbase_src=$(find "$work/src" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
compat_src=$(find "$work/src" -maxdepth 1 -type d -name 'qt6-5compat-*' | head -n 1)

# The toolchain file goes with the prefix: Qt's own toolchain file loads it from there.
mkdir -p "$prefix"
cp "$here/mingw-toolchain.cmake" "$prefix/"
cmake -S "$qtbase_src" -B "$work/build-qtbase" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${qtbase_options[@]}"
cmake --build "$work/build-qtbase" --parallel "$jobs"
cmake --install "$work/build-qtbase"
"$prefix/bin/qt-cmake" -S "$compat_src" -B "$work/build-5compat" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
cmake --build "$work/build-5compat" --parallel "$jobs"
cmake --install "$work/build-5compat"
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix" >&3
