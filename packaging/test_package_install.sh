#!/bin/sh
# Builds the Debian package and checks it as a user would meet it: exactly the declared files,
# the samples as generated, the dependencies, stripped programs, lintian, the desktop entry and
# metainfo; then unpacks it into a scratch root and starts the installed launcher on a private
# X server from two directories at once, as two windows side by side, each opening a file by a
# relative path and generating, one also making a DDR bin from a loader, which the next start
# must keep.
set -eu
build_dir=$1
expected=$2
samplegen=$3
sample_descriptions=$4
# The list of files a window wrote for the user, by which the launcher keeps its folder.
kept_list=$5
shift 5
# Any further arguments are lintian tags this build is expected to have.
expected_tags="$*"

scratch=$(mktemp -d)
server_pid=""
app_pids=""
decoys=""
edited_sample="$build_dir/stage/samples/ze7560_lpddr4x.bin"
cleanup() {
    for pid in $app_pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $server_pid; do kill "$pid" 2>/dev/null || true; done
    for decoy in $decoys; do rm -f "$decoy"; done
    if [ -e "$scratch/sample.orig" ]; then
        cp -p "$scratch/sample.orig" "$edited_sample"
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "$*" >&2
    exit 1
}

# Files a user made while trying the staged folder must not ship.
for decoy in "$build_dir/stage/samples/ze7560_lpddr4x_new.bin" \
             "$build_dir/stage/output/gen_param.txt"; do
    if [ ! -e "$decoy" ]; then
        mkdir -p "$(dirname "$decoy")"
        echo decoy >"$decoy"
        decoys="$decoys $decoy"
    fi
done

# Nor a sample overwritten there with "Overwrite File": the package's samples are as generated.
cp -p "$edited_sample" "$scratch/sample.orig"
printf 'edited by a user' | dd of="$edited_sample" bs=1 seek=64 conv=notrunc status=none

cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/pkg/*.deb)

dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort \
    >"$scratch/files"
grep -v -e '^#' -e '^$' "$expected" | sort >"$scratch/expected"
diff -u "$scratch/expected" "$scratch/files" ||
    fail "the package holds other files than the declared ones (- missing, + unexpected)"

depends=$(dpkg-deb --field "$deb" Depends)
for wanted in 'fonts-wqy-microhei | fonts-noto-cjk | fonts-droid-fallback' 'qt6-qpa-plugins' \
              'libqt6widgets6 (>= ' 'libgcc-s1 (>= ' 'libc6 (>= ' 'libstdc++6 (>= '; do
    case "$depends" in
        *"$wanted"*) ;;
        *) fail "Depends lacks '$wanted': $depends" ;;
    esac
done
[ "$(dpkg-deb --field "$deb" Description | wc -l)" -gt 3 ] || fail "no extended description"

dpkg -x "$deb" "$scratch/root"
root="$scratch/root"
"$samplegen" "$sample_descriptions" "$scratch/fresh-samples" >/dev/null
for sample in "$scratch"/fresh-samples/*.bin; do
    cmp "$sample" "$root/usr/share/ze_dramkit/samples/$(basename "$sample")" ||
        fail "the package's $(basename "$sample") is not the generated one"
done
for program in usr/lib/ze_dramkit/ze_dramkit usr/lib/ze_dramkit/tools/dramkit \
               usr/lib/ze_dramkit/tools/ldrjoin; do
    if readelf -S "$root/$program" | grep -q -e '\.symtab' -e '\.debug_'; then
        fail "$program is not stripped"
    fi
done

# zdk on the PATH finds the installed tools and tables; a maker's tool in the user's tools
# folder takes the stand-in's place, as it does for the windows.
zdk_home="$scratch/zdk-home"
sample="$root/usr/share/ze_dramkit/samples/ze7560_lpddr4x.bin"
baud=$(HOME="$zdk_home" XDG_DATA_HOME="" "$root/usr/bin/zdk" get "$sample" uart_baud) ||
    fail "zdk get failed on the installed sample"
[ "$baud" = 1500000 ] || fail "zdk get gave '$baud'"
mkdir -p "$zdk_home/.local/share/ze_dramkit/tools"
printf '#!/bin/sh\n[ "$1" = -g ] && printf "uart_baud=42\\n" > "$2"\n' \
    >"$zdk_home/.local/share/ze_dramkit/tools/dramkit"
chmod 755 "$zdk_home/.local/share/ze_dramkit/tools/dramkit"
baud=$(HOME="$zdk_home" XDG_DATA_HOME="" "$root/usr/bin/zdk" get "$sample" uart_baud) ||
    fail "zdk get failed with the user's own dramkit"
[ "$baud" = 42 ] || fail "zdk did not run the user's own dramkit: '$baud'"

desktop-file-validate "$root/usr/share/applications/ze_dramkit.desktop"
grep -q '^Name\[zh_CN\]=' "$root/usr/share/applications/ze_dramkit.desktop"
grep -q '^Comment\[zh_CN\]=' "$root/usr/share/applications/ze_dramkit.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/ze_dramkit.metainfo.xml" >"$scratch/as.log" ||
    { cat "$scratch/as.log"; fail "AppStream metainfo not accepted"; }

# Lintian: no tag beyond the overrides the package carries with their reasons (and those this
# build is expected to have).
lintian --display-info --show-overrides --fail-on none "$deb" >"$scratch/lintian.log" 2>&1
grep -e '^[EWIX]: ' "$scratch/lintian.log" >"$scratch/tags" || true
for tag in $expected_tags; do
    grep -v "^[EWIX]: ze-dramkit: $tag " "$scratch/tags" >"$scratch/tags.left" || true
    mv "$scratch/tags.left" "$scratch/tags"
done
if [ -s "$scratch/tags" ]; then
    cat "$scratch/lintian.log"
    fail "lintian reports tags"
fi
grep -q '^O: ze-dramkit: national-encoding ' "$scratch/lintian.log" ||
    fail "the override of the GBK tables is not in use"

# Two windows started from two terminals in two directories at once, as a new user with an
# empty data folder; each terminal has its own X server, so the windows never overlap.
home="$scratch/home"
data="$scratch/xdg"
mkdir -p "$home" "$data" "$scratch/board-a" "$scratch/board-b"
cp "$root/usr/share/ze_dramkit/samples/ze7710_lpddr5.bin" "$scratch/board-a/"
cp "$root/usr/share/ze_dramkit/samples/ze7560_lpddr4x.bin" \
   "$root/usr/share/ze_dramkit/samples/ze7560_boot_loader.bin" "$scratch/board-b/"

# Run as root (as CI does), the windows run as an ordinary user, to whom the installed files
# are read-only.
as_user=""
if [ "$(id -u)" = 0 ]; then
    chmod 755 "$scratch"
    chown nobody:nogroup "$home" "$data" "$scratch/board-a" "$scratch/board-b" \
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
    (cd "$1" && HOME="$home" XDG_DATA_HOME="$data" DISPLAY="$2" QT_QPA_PLATFORM=xcb \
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

work="$data/ze_dramkit"
if [ -n "$as_user" ]; then
    [ "$(stat -c %U "/proc/$pid_a")" = nobody ] || fail "the window does not run as an ordinary user"
fi
folder_a=$(folder_of "$pid_a")
folder_b=$(folder_of "$pid_b")
[ "$folder_a" != "$folder_b" ] || fail "two windows share $folder_a"
for pid in "$pid_a" "$pid_b"; do
    folder=$(folder_of "$pid")
    case "$folder" in "$work/windows/"*) ;; *) fail "window runs in $folder" ;; esac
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
start_in "$scratch/board-a" "$display_a"; pid_c=$started
shown_window "$display_a" >/dev/null
folder_c=$(folder_of "$pid_c")
[ "$(readlink -f "$folder_c/resource/tools/dramkit")" = "$work/tools/dramkit" ] ||
    fail "the maker's dramkit is not linked in"
[ "$(readlink -f "$folder_c/resource/tools/ldrjoin")" = "$root/usr/lib/ze_dramkit/tools/ldrjoin" ] ||
    fail "ldrjoin is not the stand-in"
[ ! -e "$folder_a" ] && [ ! -e "$folder_b" ] ||
    fail "the folder of an ended window with scratch files only stayed"
[ -e "$made" ] || fail "the DDR bin made from a loader is gone"

# A window still running keeps its folder through another start.
start_in "$scratch/board-b" "$display_b"; pid_d=$started
shown_window "$display_b" >/dev/null
[ -d "$folder_c/output" ] || fail "a running window's folder was removed"
[ "$(ls -d "$work/windows"/*/ | wc -l)" = 2 ] || fail "unexpected folders: $(ls "$work/windows")"

# A window killed while the maker's dramkit writes a new DDR bin leaves its temporary file
# beside the user's; the next start, in a fresh folder, removes it.
cat >"$work/tools/dramkit" <<EOF
#!/bin/sh
if [ "\$1" = -g ]; then exec "$root/usr/lib/ze_dramkit/tools/dramkit" "\$@"; fi
echo \$\$ >"$home/apply.pid.new" && mv "$home/apply.pid.new" "$home/apply.pid"
exec sleep 600
EOF
kill "$pid_c"
wait "$pid_c" 2>/dev/null || true
start_in "$scratch/board-a" "$display_a"; pid_e=$started
shown_window "$display_a" >/dev/null
open_file "$display_a" "$(folder_of "$pid_e")" "$scratch/board-a" ze7710_lpddr5.bin 0
DISPLAY="$display_a" xdotool mousemove --window "$editor" 610 41 click 1
wait_for_file "$home/apply.pid"
kill -KILL "$pid_e"
wait "$pid_e" 2>/dev/null || true
kill -KILL "$(cat "$home/apply.pid")"
left=$(ls -A "$scratch/board-a" | grep '^\.ze7710_lpddr5_new\.bin\.tmp-') ||
    fail "the killed generation left no temporary file: $(ls -A "$scratch/board-a")"
start_in "$scratch/board-a" "$display_a"; pid_f=$started
shown_window "$display_a" >/dev/null
for _ in $(seq 1 50); do
    [ -e "$scratch/board-a/$left" ] || break
    sleep 0.2
done
[ ! -e "$scratch/board-a/$left" ] || fail "the next start left the killed run's $left"
echo "package checked and started: $(basename "$deb")"
