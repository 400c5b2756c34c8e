#!/bin/sh
# Makes a package laid out as ze-dramkit 1.0.1 was, the release before the split: one package
# ze-dramkit holding the window, /usr/bin/zdk, the tools, tables and samples, from the files of
# the two packages given. The upgrade checks install it and then the two packages over it.
# Usage: previous_release.sh CLI_DEB GUI_DEB OUT_DIR; prints the path of the package made.
set -eu
cli_deb=$1
gui_deb=$2
out=$3

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$cli_deb" "$tree"
dpkg-deb -x "$gui_deb" "$tree"
# What came with the split: the command line package's own documents, its lintian override
# and zdk's completions.
rm -rf "$tree/usr/share/doc/ze-dramkit-cli" "$tree/usr/share/lintian" \
    "$tree/usr/share/bash-completion" "$tree/usr/share/zsh"
# The one package needed the libraries of both programs and the window's plugins and font.
depends=$( (dpkg-deb --field "$cli_deb" Depends; dpkg-deb --field "$gui_deb" Depends) |
    tr ',' '\n' | sed 's/^ *//' | grep -v '^ze-dramkit' | sort -u | paste -sd, | sed 's/,/, /g')
mkdir "$tree/DEBIAN"
cat >"$tree/DEBIAN/control" <<CONTROL
Package: ze-dramkit
Version: 1.0.1
Architecture: $(dpkg-deb --field "$gui_deb" Architecture)
Maintainer: $(dpkg-deb --field "$gui_deb" Maintainer)
Section: devel
Priority: optional
Depends: $depends
Description: editor for the DRAM parameters of DDR bins and loader images
 The release before the split into ze-dramkit and ze-dramkit-cli.
CONTROL
mkdir -p "$out"
dpkg-deb --root-owner-group --build "$tree" "$out/ze-dramkit_1.0.1_previous.deb" >/dev/null
echo "$out/ze-dramkit_1.0.1_previous.deb"
