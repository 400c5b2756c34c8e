#!/bin/sh
# Builds the two Debian packages and checks them as a user would meet them: exactly the
# declared files, the samples as generated, the dependencies (the command line package without
# any of Qt's GUI), hardened and stripped programs, the same bytes from a second run, lintian,
# the desktop entry and metainfo; zdk from the command line package alone; then unpacks both
# into a scratch root and starts the installed launcher on a private X server from two
# directories at once, as two windows side by side, each opening a file by a relative path and
# generating, one also making a DDR bin from a loader, which the next start must keep.
set -eu
build_dir=$1
packaging_dir=$2
samplegen=$3
sample_descriptions=$4
# The list of files a window wrote for the user, by which the launcher keeps its folder.
kept_list=$5
# ON in a sanitizer build, whose C library calls AddressSanitizer checks instead of fortifying.
sanitized=$6

scratch=$(mktemp -d)
server_pid=""
app_pids=""
cleanup() {
    for pid in $app_pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $server_pid; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "$*" >&2
    exit 1
}

# The packages are made from a copy of build/stage, seen in its place in a mount namespace of
# this test's own, so that the files a user made while trying the staged folder (a new DDR
# bin, scratch files, a sample overwritten with "Overwrite File") are there and must not ship,
# and a killed run leaves the real build/stage as it was.
stage="$scratch/stage"
cp -a "$build_dir/stage" "$stage"
mkdir -p "$stage/output"
echo decoy >"$stage/samples/ze7560_lpddr4x_new.bin"
echo decoy >"$stage/output/gen_param.txt"
printf 'edited by a user' | dd of="$stage/samples/ze7560_lpddr4x.bin" bs=1 seek=64 conv=notrunc \
    status=none
if [ "$(id -u)" = 0 ]; then
    private="unshare --mount"
else
    private="unshare --user --map-root-user --mount"
fi
# An ordinary user whose system allows no user namespaces (as some distributions set it)
# makes the packages from build/stage as it is, without the user's files in it.
if ! $private true 2>/dev/null; then
    echo "no mount namespace of its own: the packages are made without a user's staged files"
    private=""
fi
package_into() {
    if [ -n "$private" ]; then
        $private sh -c 'mount --bind "$1" "$2" && exec cpack --config "$3" -B "$4"' sh \
            "$stage" "$build_dir/stage" "$build_dir/CPackConfig.cmake" "$1" >"$1.log" 2>&1
    else
        cpack --config "$build_dir/CPackConfig.cmake" -B "$1" >"$1.log" 2>&1
    fi || { cat "$1.log"; fail "cpack failed"; }
}
package_into "$scratch/pkg"
cli_deb=$(ls "$scratch"/pkg/ze-dramkit-cli_*.deb)
gui_deb=$(ls "$scratch"/pkg/ze-dramkit_*.deb)

# A second run from the same commit, beside the checks below, must give the same bytes.
package_into "$scratch/pkg-again" &
again=$!

for part in cli gui; do
    eval deb=\$${part}_deb
    dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort \
        >"$scratch/files-$part"
    grep -v -e '^#' -e '^$' "$packaging_dir/expected_files_$part.txt" | sort >"$scratch/expected"
    diff -u "$scratch/expected" "$scratch/files-$part" ||
        fail "$(basename "$deb") holds other files than the declared ones (- missing, + unexpected)"
    [ "$(dpkg-deb --field "$deb" Description | wc -l)" -gt 3 ] ||
        fail "$(basename "$deb") has no extended description"
done

# The window package brings the desktop; the command line package needs only QtCore.
version=$(dpkg-deb --field "$cli_deb" Version)
depends=$(dpkg-deb --field "$gui_deb" Depends)
for wanted in "ze-dramkit-cli (= $version)" 'fonts-wqy-microhei | fonts-noto-cjk | fonts-droid-fallback' \
              'qt6-qpa-plugins' 'libqt6widgets6 (>= ' 'libc6 (>= ' 'libstdc++6 (>= '; do
    case "$depends" in
        *"$wanted"*) ;;
        *) fail "ze-dramkit's Depends lacks '$wanted': $depends" ;;
    esac
done
depends=$(dpkg-deb --field "$cli_deb" Depends)
for wanted in 'libqt6core6 (>= ' 'libc6 (>= ' 'libstdc++6 (>= '; do
    case "$depends" in
        *"$wanted"*) ;;
        *) fail "ze-dramkit-cli's Depends lacks '$wanted': $depends" ;;
    esac
done
for unwanted in libqt6gui6 libqt6widgets6 qt6-qpa-plugins fonts-; do
    case "$depends" in
        *"$unwanted"*) fail "ze-dramkit-cli depends on $unwanted: $depends" ;;
    esac
done

cli_root="$scratch/cli-root"
root="$scratch/root"
dpkg -x "$cli_deb" "$cli_root"
dpkg -x "$cli_deb" "$root"
dpkg -x "$gui_deb" "$root"
"$samplegen" "$sample_descriptions" "$scratch/fresh-samples" >/dev/null
for sample in "$scratch"/fresh-samples/*.bin; do
    cmp "$sample" "$root/usr/share/ze_dramkit/samples/$(basename "$sample")" ||
        fail "the package's $(basename "$sample") is not the generated one"
done
# Every program and tool is compiled with Debian's hardening flags (dpkg-buildflags); a
# sanitizer build checks the C library calls itself instead of fortifying them.
wanted_flags="-fstack-protector-strong -Werror=format-security"
[ "$sanitized" = ON ] || wanted_flags="$wanted_flags -D_FORTIFY_SOURCE=2"
units=$(grep -c '"command":' "$build_dir/compile_commands.json")
[ "$units" -gt 0 ] || fail "no compile commands in $build_dir"
for flag in $wanted_flags; do
    [ "$(grep '"command":' "$build_dir/compile_commands.json" | grep -c -e " $flag ")" = "$units" ] ||
        fail "not every file is compiled with $flag"
done
# The packaged programs are stripped, with a guarded stack and symbols bound at start-up and
# read-only after. (Their only fortifiable calls are memcpy, memmove and memset of sizes known
# at run time, which stay unchecked, so no _chk call is looked for.)
for program in usr/bin/zdk usr/lib/ze_dramkit/ze_dramkit usr/lib/ze_dramkit/tools/dramkit \
               usr/lib/ze_dramkit/tools/ldrjoin; do
    if readelf -S "$root/$program" | grep -q -e '\.symtab' -e '\.debug_'; then
        fail "$program is not stripped"
    fi
    nm -D "$root/$program" | grep -q ' U __stack_chk_fail' || fail "$program has no stack protector"
    readelf -d "$root/$program" | grep -q 'FLAGS.*BIND_NOW' || fail "$program is not bound now"
    readelf -lW "$root/$program" | grep -q GNU_RELRO || fail "$program has no read-only relocations"
done

# A build server without a desktop: its dpkg status less Qt's GUI libraries, the platform
# plugins, X, GL, the fonts and everything that needs them. Installing the command line
# package there must bring none of them.
awk -v drop="libqt6gui6 libqt6widgets6 qt6-qpa-plugins libx11-6 libxcb1 libgl1 libegl1 fontconfig-config fonts-wqy-microhei fonts-noto-cjk fonts-droid-fallback" \
    -v gone_list="$scratch/gone" '
    BEGIN { RS = ""; FS = "\n"; n = split(drop, names, " "); for (i = 1; i <= n; i++) gone[names[i]] = 1 }
    {
        stanza[NR] = $0; name[NR] = ""; needs[NR] = ""; gives[NR] = ""
        for (i = 1; i <= NF; i++) {
            if ($i ~ /^Package: /) name[NR] = substr($i, 10)
            if ($i ~ /^(Pre-)?Depends: /) needs[NR] = needs[NR] "," substr($i, index($i, ":") + 1)
            if ($i ~ /^Provides: /) gives[NR] = substr($i, 11)
        }
    }
    # A package goes with what it provides; one goes that needs a package gone in any of its
    # alternatives, which keeps the rest whole.
    function drop_package(s,    m, j, p) {
        gone[name[s]] = 1
        m = split(gives[s], parts, ",")
        for (j = 1; j <= m; j++) { p = parts[j]; sub(/^ +/, "", p); sub(/[ :(].*/, "", p); gone[p] = 1 }
    }
    END {
        for (s = 1; s <= NR; s++) if (name[s] in gone) drop_package(s)
        do {
            changed = 0
            for (s = 1; s <= NR; s++) {
                if (name[s] in gone) continue
                m = split(needs[s], wants, /[,|]/)
                for (j = 1; j <= m; j++) {
                    p = wants[j]; sub(/^ +/, "", p); sub(/[ :(].*/, "", p)
                    if (p in gone) { drop_package(s); changed = 1; break }
                }
            }
        } while (changed)
        for (s = 1; s <= NR; s++) if (!(name[s] in gone)) printf "%s\n\n", stanza[s]
        for (p in gone) print p > gone_list
    }' /var/lib/dpkg/status >"$scratch/status"
grep -qx libqt6gui6 "$scratch/gone" || fail "the trimmed status was not made"
apt-get install --simulate --no-install-recommends -o Dir::State::status="$scratch/status" \
    -o Debug::NoLocking=1 "$cli_deb" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log"; fail "apt would not install ze-dramkit-cli on a system without a desktop"; }
awk '$1 == "Inst" { print $2 }' "$scratch/apt.log" >"$scratch/installed"
grep -qx ze-dramkit-cli "$scratch/installed" || { cat "$scratch/apt.log"; fail "apt installs no ze-dramkit-cli"; }
if grep -qxF -f "$scratch/gone" "$scratch/installed"; then
    cat "$scratch/apt.log"
    fail "ze-dramkit-cli brings a desktop package: $(grep -xF -f "$scratch/gone" "$scratch/installed")"
fi
if readelf -d "$cli_root/usr/bin/zdk" | grep NEEDED | grep -q -e Gui -e Widgets; then
    fail "zdk links a Qt GUI library"
fi

# zdk from the command line package alone finds its tools and tables; it changes a value and
# reads it back. A maker's tool in the user's tools folder takes the stand-in's place, as it
# does for the windows; a relative XDG_DATA_HOME is ignored, as the XDG rules say.
zdk="$cli_root/usr/bin/zdk"
zdk_home="$scratch/zdk-home"
mkdir -p "$zdk_home"
sample="$cli_root/usr/share/ze_dramkit/samples/ze7560_lpddr4x.bin"
HOME="$zdk_home" "$zdk" info "$sample" >"$scratch/info" || fail "zdk info failed on the installed sample"
grep -qx 'kind: DDR bin' "$scratch/info" || { cat "$scratch/info"; fail "zdk info did not name a DDR bin"; }
HOME="$zdk_home" "$zdk" set "$sample" uart_baud=115200 -o "$scratch/board.bin" >"$scratch/set" ||
    fail "zdk set failed on the installed sample"
grep -qx 'uart_baud: 1500000 => 115200' "$scratch/set" || { cat "$scratch/set"; fail "zdk set reported no change"; }
baud=$(HOME="$zdk_home" XDG_DATA_HOME="" "$zdk" get "$scratch/board.bin" uart_baud) ||
    fail "zdk get failed on the new DDR bin"
[ "$baud" = 115200 ] || fail "zdk get gave '$baud' from the new DDR bin"
for folder in "$zdk_home/.local/share" "$zdk_home/relative-data"; do
    mkdir -p "$folder/ze_dramkit/tools"
    printf '#!/bin/sh\n[ "$1" = -g ] && printf "uart_baud=%s\\n" > "$2"\n' "${folder##*/}" \
        >"$folder/ze_dramkit/tools/dramkit"
    chmod 755 "$folder/ze_dramkit/tools/dramkit"
done
baud=$(cd "$zdk_home" && HOME="$zdk_home" XDG_DATA_HOME=relative-data "$zdk" get "$sample" uart_baud) ||
    fail "zdk get failed with the user's own dramkit"
[ "$baud" = share ] || fail "zdk did not run the user's own dramkit from the data home: '$baud'"
# A maker's tool there that cannot be run is named with its reason, and the stand-in does not
# run in its place; a command that needs no tool still works.
own_dramkit="$zdk_home/.local/share/ze_dramkit/tools/dramkit"
chmod 600 "$own_dramkit"
status=0
HOME="$zdk_home" "$zdk" get "$sample" uart_baud >"$scratch/unrunnable.out" 2>"$scratch/unrunnable.err" ||
    status=$?
[ "$status" = 3 ] && [ ! -s "$scratch/unrunnable.out" ] &&
    grep -qxF "zdk get: $own_dramkit: the tool cannot be run: is not executable (mode 600)" \
        "$scratch/unrunnable.err" ||
    { cat "$scratch/unrunnable.err"; fail "zdk ran past the user's unrunnable dramkit (exit $status)"; }
HOME="$zdk_home" "$zdk" help get >/dev/null || fail "zdk help needs the tools"
chmod 755 "$own_dramkit"

# The completion offers zdk's commands and each command's options.
completions=$(PATH="$cli_root/usr/bin:$PATH" bash -c '
    . "$1"
    COMP_WORDS=(zdk s); COMP_CWORD=1; _zdk; echo "${COMPREPLY[*]}"
    COMP_WORDS=(zdk set --in); COMP_CWORD=2; _zdk; echo "${COMPREPLY[*]}"' sh \
    "$cli_root/usr/share/bash-completion/completions/zdk")
[ "$completions" = "show set
--in-place" ] || fail "the completion offered: $completions"

desktop="$root/usr/share/applications/example.zenkora.ze_dramkit.desktop"
metainfo="$root/usr/share/metainfo/example.zenkora.ze_dramkit.metainfo.xml"
desktop-file-validate "$desktop"
grep -q '^Name\[zh_CN\]=' "$desktop"
grep -q '^Comment\[zh_CN\]=' "$desktop"
appstreamcli validate --no-net "$metainfo" >"$scratch/as.log" ||
    { cat "$scratch/as.log"; fail "AppStream metainfo not accepted"; }
[ "$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo").desktop" = "$(basename "$desktop")" ] ||
    fail "the AppStream id is not the desktop file's name"
grep -qF "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
    fail "the metainfo does not launch the desktop file"
for size in 48 256; do
    icon="$root/usr/share/icons/hicolor/${size}x$size/apps/ze_dramkit.png"
    # The PNG header's width and height, four bytes each.
    [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')" = \
      "0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
        fail "$icon is not $size by $size"
done

# Lintian: no tag beyond the overrides the packages carry with their reasons (and, in a
# sanitizer build, the unfortified calls).
lintian --display-info --show-overrides --fail-on none "$cli_deb" "$gui_deb" \
    >"$scratch/lintian.log" 2>&1
grep -e '^[EWIX]: ' "$scratch/lintian.log" >"$scratch/tags" || true
if [ "$sanitized" = ON ]; then
    grep -v '^[EWIX]: [a-z-]*: hardening-no-fortify-functions ' "$scratch/tags" \
        >"$scratch/tags.left" || true
    mv "$scratch/tags.left" "$scratch/tags"
fi
if [ -s "$scratch/tags" ]; then
    cat "$scratch/lintian.log"
    fail "lintian reports tags"
fi
grep -q '^O: ze-dramkit-cli: national-encoding ' "$scratch/lintian.log" ||
    fail "the override of the GBK tables is not in use"

# The man pages as installed: mandoc's lint finds nothing of warning weight, and man formats
# them without a word from groff.
for page in "$cli_root/usr/share/man/man1/zdk.1.gz" "$root/usr/share/man/man1/ze_dramkit.1.gz"; do
    gzip -dc "$page" >"$scratch/page.1"
    mandoc -T lint -W warning "$scratch/page.1" >"$scratch/mandoc.log" 2>&1 && [ ! -s "$scratch/mandoc.log" ] ||
        { cat "$scratch/mandoc.log"; fail "mandoc -T lint warns about $(basename "$page")"; }
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/man.log" >/dev/null &&
        [ ! -s "$scratch/man.log" ] || { cat "$scratch/man.log"; fail "man --warnings complains about $(basename "$page")"; }
done

# The upgrade from 1.0.1, the one package that held zdk too, in a scratch root of dpkg's own
# (the libraries are the host's, so dependencies are not looked at): the command line package
# takes zdk and the data over, and both programs are there after it.
[ "$(dpkg-deb --field "$cli_deb" Replaces)" = "ze-dramkit (<< 1.0.2)" ] &&
    [ "$(dpkg-deb --field "$cli_deb" Breaks)" = "ze-dramkit (<< 1.0.2)" ] ||
    fail "ze-dramkit-cli neither replaces nor breaks the ze-dramkit before the split"
dpkg --compare-versions "$version" gt 1.0.1 || fail "version $version is not newer than 1.0.1"
previous=$("$packaging_dir/previous_release.sh" "$cli_deb" "$gui_deb" "$scratch/previous")
dpkg-deb --contents "$previous" | grep ' \./usr/bin/zdk$' >/dev/null || fail "the 1.0.1 package holds no zdk"
upgraded="$scratch/upgraded"
mkdir -p "$upgraded/var/lib/dpkg/info" "$upgraded/var/lib/dpkg/updates" "$upgraded/var/log"
touch "$upgraded/var/lib/dpkg/status" "$upgraded/var/lib/dpkg/available"
in_scratch_root() {
    PATH="$PATH:/usr/sbin:/sbin" dpkg --root="$upgraded" --log=/dev/null --force-depends \
        --force-not-root "$@" >>"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg $*"; }
}
in_scratch_root --install "$previous"
[ -x "$upgraded/usr/bin/zdk" ] || fail "the 1.0.1 package did not install zdk"
# As apt does it: the old package, which the new command line package breaks, is deconfigured
# until its own new version is in.
in_scratch_root --auto-deconfigure --install "$cli_deb" "$gui_deb"
for package in ze-dramkit ze-dramkit-cli; do
    [ "$(dpkg-query --admindir="$upgraded/var/lib/dpkg" -W -f '${Status} ${Version}' $package)" = \
      "install ok installed $version" ] || fail "$package is not installed at $version after the upgrade"
done
for program in usr/bin/zdk usr/bin/ze_dramkit usr/lib/ze_dramkit/ze_dramkit \
               usr/lib/ze_dramkit/tools/dramkit usr/share/ze_dramkit/config/ddrbin_param.csv; do
    [ -e "$upgraded/$program" ] || fail "/$program is gone after the upgrade"
done
[ "$(dpkg-query --admindir="$upgraded/var/lib/dpkg" -S /usr/bin/zdk)" = "ze-dramkit-cli: /usr/bin/zdk" ] ||
    fail "/usr/bin/zdk does not belong to ze-dramkit-cli after the upgrade"
mkdir "$scratch/upgrade-home"
[ "$(HOME="$scratch/upgrade-home" "$upgraded/usr/bin/zdk" get \
     "$upgraded/usr/share/ze_dramkit/samples/ze7560_lpddr4x.bin" uart_baud)" = 1500000 ] ||
    fail "the upgraded zdk does not read the installed sample"

# Two windows started from two terminals in two directories at once, as a new user with empty
# data and state folders; each terminal has its own X server, so the windows never overlap.
home="$scratch/home"
data="$scratch/xdg-data"
state="$scratch/xdg-state"
xdg_data=$data
xdg_state=$state
mkdir -p "$home" "$data" "$state" "$scratch/board-a" "$scratch/board-b"
cp "$root/usr/share/ze_dramkit/samples/ze7710_lpddr5.bin" "$scratch/board-a/"
cp "$root/usr/share/ze_dramkit/samples/ze7560_lpddr4x.bin" \
   "$root/usr/share/ze_dramkit/samples/ze7560_boot_loader.bin" "$scratch/board-b/"

# Run as root (as CI does), the windows run as an ordinary user, to whom the installed files
# are read-only.
as_user=""
if [ "$(id -u)" = 0 ]; then
    chmod 755 "$scratch"
    chown nobody:nogroup "$home" "$data" "$state" "$scratch/board-a" "$scratch/board-b" \
        "$scratch"/board-*/*.bin
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi
display_a=":$(( ($$ % 400) + 100 ))"
display_b=":$(( ($$ % 400) + 500 ))"
for display in "$display_a" "$display_b"; do
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    server_pid="$server_pid $!"
done
sleep 1

launcher="$root/usr/bin/ze_dramkit"
# Starts the launcher from a directory on a display; the launcher ends as the program, so its
# id is the program's.
start_in() {
    (cd "$1" && HOME="$home" XDG_DATA_HOME="$xdg_data" XDG_STATE_HOME="$xdg_state" DISPLAY="$2" \
        QT_QPA_PLATFORM=xcb \
        exec $as_user "$launcher" >>"$scratch/app-$(basename "$1").log" 2>&1) &
    started=$!
    app_pids="$app_pids $started"
}
# The id of a shown window of the program on a display, waiting for it; with a second
# argument, one other than that window.
shown_window() {
    for _ in $(seq 1 300); do
        for window in $(DISPLAY="$1" xdotool search --onlyvisible --name '^Zenkora Dramkit V1.01$' \
                        2>/dev/null); do
            [ "$window" != "${2:-}" ] && { echo "$window"; return 0; }
        done
        sleep 0.2
    done
    cat "$scratch"/app-*.log >&2
    fail "no window of the program appeared on $1"
}
wait_for_file() {
    for _ in $(seq 1 300); do
        [ -e "$1" ] && return 0
        sleep 0.2
    done
    cat "$scratch"/app-*.log >&2
    fail "$1 was not written"
}
folder_of() {
    readlink "/proc/$1/cwd"
}
# Closes the message box of a title on a display with its default button, waiting for it.
answer_box() {
    for _ in $(seq 1 300); do
        box=$(DISPLAY="$1" xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -n 1)
        if [ -n "$box" ]; then
            DISPLAY="$1" xdotool windowfocus --sync "$box" key Return
            for _ in $(seq 1 300); do
                DISPLAY="$1" xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1 ||
                    return 0
                sleep 0.2
            done
            fail "the $2 box on $1 did not close"
        fi
        sleep 0.2
    done
    cat "$scratch"/app-*.log >&2
    fail "no $2 box appeared on $1"
}
# Types a path into the DDR-bin field of the editor window on a display and confirms it.
confirm_path() {
    DISPLAY="$1" xdotool mousemove --window "$editor" 110 40 click 1 sleep 0.2 key ctrl+a \
        type --delay 10 "$2"
    DISPLAY="$1" xdotool mousemove --window "$editor" 437 41 click 1
}
generate_ddr_bin() {
    DISPLAY="$1" xdotool mousemove --window "$editor" 610 41 click 1
    wait_for_file "$2"
    answer_box "$1" Information
}
# As a person does: choose the chip (so many rows below the first) and submit the start
# window, type the DDR bin's name relative to the terminal's directory, confirm (and generate).
# The forms place every widget at a fixed position.
open_file() {
    start=$(shown_window "$1")
    if [ "$5" -gt 0 ]; then
        DISPLAY="$1" xdotool mousemove --window "$start" 250 155 click 1 sleep 0.5 \
            key --repeat "$5" Down key Return sleep 0.2
    fi
    DISPLAY="$1" xdotool mousemove --window "$start" 227 201 click 1
    editor=$(shown_window "$1" "$start")
    confirm_path "$1" "$4"
    wait_for_file "$2/output/gen_param.txt"
}
open_and_generate() {
    open_file "$@"
    generate_ddr_bin "$1" "$3/${4%.bin}_new.bin"
}

start_in "$scratch/board-a" "$display_a"; pid_a=$started
start_in "$scratch/board-b" "$display_b"; pid_b=$started
shown_window "$display_a" >/dev/null
shown_window "$display_b" >/dev/null

# The window is its desktop entry: docks match the entry's StartupWMClass to the class of the
# window's WM_CLASS.
entry_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$entry_class" ] || fail "the desktop entry names no StartupWMClass"
wm_class=$(DISPLAY="$display_a" xprop -id "$(shown_window "$display_a")" WM_CLASS)
case "$wm_class" in
    *", \"$entry_class\"") ;;
    *) fail "the window's $wm_class does not name the desktop entry's class $entry_class" ;;
esac

work="$data/ze_dramkit"
windows="$state/ze_dramkit/windows"
if [ -n "$as_user" ]; then
    [ "$(stat -c %U "/proc/$pid_a")" = nobody ] || fail "the window does not run as an ordinary user"
fi
folder_a=$(folder_of "$pid_a")
folder_b=$(folder_of "$pid_b")
[ "$folder_a" != "$folder_b" ] || fail "two windows share $folder_a"
for pid in "$pid_a" "$pid_b"; do
    folder=$(folder_of "$pid")
    case "$folder" in "$windows/"*) ;; *) fail "window runs in $folder" ;; esac
    [ -d "$folder/resource" ] && [ ! -L "$folder/resource" ] || fail "resource/ is not a folder"
    [ -d "$folder/output" ] && [ ! -L "$folder/output" ] || fail "output/ is not a folder"
    [ "$(readlink -f "$folder/resource/config")" = "$root/usr/share/ze_dramkit/config" ]
    [ "$(readlink -f "$folder/resource/image")" = "$root/usr/share/ze_dramkit/image" ]
    for tool in dramkit ldrjoin; do
        [ "$(readlink -f "$folder/resource/tools/$tool")" = "$root/usr/lib/ze_dramkit/tools/$tool" ] ||
            fail "resource/tools/$tool is not the installed stand-in"
    done
    [ "$(readlink -f "$folder/samples")" = "$work/samples" ] || fail "samples/ is not the user's"
    flock -n "$folder.lock" true && fail "a running window does not hold its folder's lock"
done
tr '\0' '\n' <"/proc/$pid_a/environ" | grep -qx "ZE_DRAMKIT_CALLER_DIR=$scratch/board-a" ||
    fail "the first window was not told its caller's directory"
tr '\0' '\n' <"/proc/$pid_b/environ" | grep -qx "ZE_DRAMKIT_CALLER_DIR=$scratch/board-b" ||
    fail "the second window was not told its caller's directory"
test -w "$work/samples/ze7560_lpddr4x.bin"

open_and_generate "$display_a" "$folder_a" "$scratch/board-a" ze7710_lpddr5.bin 0
open_and_generate "$display_b" "$folder_b" "$scratch/board-b" ze7560_lpddr4x.bin 1
grep -q "^ZE7710 $scratch/board-a/ze7710_lpddr5.bin\$" "$scratch/app-board-a.log" ||
    fail "the window started in board-a did not open its file by the absolute path"
grep -q "^ZE7560/ZE7561 $scratch/board-b/ze7560_lpddr4x.bin\$" "$scratch/app-board-b.log" ||
    fail "the window started in board-b did not open its file by the absolute path"
[ ! -e "$folder_a/$kept_list" ] && [ ! -e "$folder_b/$kept_list" ] ||
    fail "a file written beside the caller's made a working folder kept"
[ -d "$work/tools" ] || fail "no per-user tools folder"

# Window b makes a DDR bin from a loader's component, which the program writes beside the
# loader, not into its working folder, which keeps nothing of the user's.
confirm_path "$display_b" ze7560_boot_loader.bin
answer_box "$display_b" Warning
made="$scratch/board-b/ze7560_boot_loader_ddr_new.bin"
generate_ddr_bin "$display_b" "$made"
[ ! -e "$folder_b/$kept_list" ] || fail "a DDR bin made from a loader made a working folder kept"

# The maker's dramkit in the user's tools folder takes the stand-in's place at the next start.
printf '#!/bin/sh\nexit 0\n' >"$work/tools/dramkit"
chmod 755 "$work/tools/dramkit"
kill "$pid_a" "$pid_b"
wait "$pid_a" "$pid_b" 2>/dev/null || true
# A newer package's samples: a new one, one changed that the user left alone, and one changed
# that the user edited. The next start brings the first two and keeps the user's edit.
packaged="$root/usr/share/ze_dramkit/samples"
cp "$packaged/zu2600_ddr3.bin" "$packaged/zu2700_ddr3.bin"
printf 'newer' | dd of="$packaged/zu2600_ddr3.bin" bs=1 seek=64 conv=notrunc status=none
printf 'newer' | dd of="$packaged/ze3400_lpddr3.bin" bs=1 seek=64 conv=notrunc status=none
printf 'mine' | dd of="$work/samples/ze3400_lpddr3.bin" bs=1 seek=80 conv=notrunc status=none
cp "$work/samples/ze3400_lpddr3.bin" "$scratch/users-edit"
start_in "$scratch/board-a" "$display_a"; pid_c=$started
shown_window "$display_a" >/dev/null
folder_c=$(folder_of "$pid_c")
cmp "$packaged/zu2700_ddr3.bin" "$work/samples/zu2700_ddr3.bin" ||
    fail "the newer package's new sample did not come to the user's copy"
cmp "$packaged/zu2600_ddr3.bin" "$work/samples/zu2600_ddr3.bin" ||
    fail "a sample the user left alone was not refreshed"
cmp "$scratch/users-edit" "$work/samples/ze3400_lpddr3.bin" ||
    fail "the user's edited sample was overwritten"
[ "$(readlink -f "$folder_c/resource/tools/dramkit")" = "$work/tools/dramkit" ] ||
    fail "the maker's dramkit is not linked in"
[ "$(readlink -f "$folder_c/resource/tools/ldrjoin")" = "$root/usr/lib/ze_dramkit/tools/ldrjoin" ] ||
    fail "ldrjoin is not the stand-in"
[ ! -e "$folder_a" ] && [ ! -e "$folder_b" ] ||
    fail "the folder of an ended window with scratch files only stayed"
[ -e "$made" ] || fail "the DDR bin made from a loader is gone"

# A window still running keeps its folder through another start. A maker's ldrjoin the user
# cannot run is linked in all the same, for the program to report, not passed over.
printf '#!/bin/sh\n' >"$work/tools/ldrjoin"
chmod 600 "$work/tools/ldrjoin"
start_in "$scratch/board-b" "$display_b"; pid_d=$started
shown_window "$display_b" >/dev/null
[ "$(readlink -f "$(folder_of "$pid_d")/resource/tools/ldrjoin")" = "$work/tools/ldrjoin" ] ||
    fail "the launcher passed over the user's ldrjoin that cannot be run"
[ -d "$folder_c/output" ] || fail "a running window's folder was removed"
[ "$(ls -d "$windows"/*/ | wc -l)" = 2 ] || fail "unexpected folders: $(ls "$windows")"

# A window killed while the maker's dramkit writes a new DDR bin leaves its temporary file
# beside the user's; the next start, in a fresh folder, removes it.
cat >"$work/tools/dramkit" <<EOF
#!/bin/sh
if [ "\$1" = -g ]; then exec "$root/usr/lib/ze_dramkit/tools/dramkit" "\$@"; fi
echo \$\$ >"$home/apply.pid.new" && mv "$home/apply.pid.new" "$home/apply.pid"
exec sleep 600
EOF
# The user keeps the tool private; opening a DDR bin with it leaves its mode alone.
chmod 700 "$work/tools/dramkit"
[ -z "$as_user" ] || chown nobody:nogroup "$work/tools/dramkit"
kill "$pid_c"
wait "$pid_c" 2>/dev/null || true
start_in "$scratch/board-a" "$display_a"; pid_e=$started
shown_window "$display_a" >/dev/null
open_file "$display_a" "$(folder_of "$pid_e")" "$scratch/board-a" ze7710_lpddr5.bin 0
DISPLAY="$display_a" xdotool mousemove --window "$editor" 610 41 click 1
wait_for_file "$home/apply.pid"
kill -KILL "$pid_e"
wait "$pid_e" 2>/dev/null || true
# The tool dies with the window (its death signal), which may already have happened.
kill -KILL "$(cat "$home/apply.pid")" 2>/dev/null || true
[ "$(stat -c %a "$work/tools/dramkit")" = 700 ] ||
    fail "the window changed the mode of the user's private dramkit"
left=$(ls -A "$scratch/board-a" | grep '^\.ze7710_lpddr5_new\.bin\.tmp-') ||
    fail "the killed generation left no temporary file: $(ls -A "$scratch/board-a")"
start_in "$scratch/board-a" "$display_a"; pid_f=$started
shown_window "$display_a" >/dev/null
for _ in $(seq 1 50); do
    [ -e "$scratch/board-a/$left" ] || break
    sleep 0.2
done
[ ! -e "$scratch/board-a/$left" ] || fail "the next start left the killed run's $left"

# A relative XDG_DATA_HOME or XDG_STATE_HOME is ignored, as the XDG rules say: the folders are
# those under the home, never ones beside wherever the launcher was started.
kill "$pid_f"
wait "$pid_f" 2>/dev/null || true
xdg_data=relative-data
xdg_state=relative-state
start_in "$scratch/board-a" "$display_a"; pid_g=$started
shown_window "$display_a" >/dev/null
case "$(folder_of "$pid_g")" in
    "$home/.local/state/ze_dramkit/windows/"*) ;;
    *) fail "with relative XDG folders the window runs in $(folder_of "$pid_g")" ;;
esac
[ -d "$home/.local/share/ze_dramkit/samples" ] || fail "no samples under the home's data folder"
[ ! -e "$scratch/board-a/relative-data" ] && [ ! -e "$scratch/board-a/relative-state" ] ||
    fail "a relative XDG folder was made beside the caller"

wait "$again" || fail "the second package run failed"
for deb in "$cli_deb" "$gui_deb"; do
    cmp "$deb" "$scratch/pkg-again/$(basename "$deb")" ||
        fail "a second package run from the same commit gave another $(basename "$deb")"
done
echo "packages checked and started: $(basename "$cli_deb") $(basename "$gui_deb")"
