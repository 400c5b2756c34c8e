#!/bin/sh
# Proves on a bare Debian 12 that each make target installs what it needs. In a minimal system
# made with mmdebstrap (apt and make, nothing else), from the committed source:
#   - `make run` without a display stops with its message;
#   - `make package` builds the two packages, and a second checkout in another folder builds
#     the same bytes;
#   - `make test` passes, from a checkout under /root;
#   - `make windows` builds the Windows zip (Qt for Windows built from Debian's sources into an
#     empty cache) and `make test-windows` passes under Wine;
#   - apt upgrades the 1.0.1 package (which held zdk) to the two packages, `apt-get -f install`
#     leaves both programs in place, and a purge removes everything.
# Needs root, mmdebstrap and a reachable Debian mirror; it downloads a system and builds twice.
# Usage: packaging/prove_bare_debian.sh [WORK_DIR]   (JOBS, MIRROR and SUITE may be set)
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-6}
suite=${SUITE:-bookworm}
work=${1:-$(mktemp -d /var/tmp/ze-bare-debian.XXXXXX)}
root="$work/root"
logs="$work/logs"

[ "$(id -u)" = 0 ] || { echo "the chroot is made and entered as root" >&2; exit 1; }
command -v mmdebstrap >/dev/null || { echo "needs mmdebstrap (apt-get install mmdebstrap)" >&2; exit 1; }
mkdir -p "$logs"
commit=$(git -C "$source_dir" rev-parse HEAD)
# The commit's time stands in for git, which the bare system lacks, as the packages' time stamp.
epoch=$(git -C "$source_dir" log -1 --format=%ct)

started_all=$(date +%s)
step_started=0
step() {
    step_started=$(date +%s)
    echo "== $1"
}
done_step() {
    echo "   $1 ($(($(date +%s) - step_started)) s)"
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Runs a shell command inside the system, as root with a clean environment and no display. The
# system is entered in a mount namespace of its own (proc, a private /tmp and /dev/shm), with its
# folder made the namespace's root rather than chrooted into, so that the tests may make user
# namespaces in it as on a real machine. It keeps the host's process tree: a process namespace
# would make a shell its init, which reaps the orphans of the tools the tests end too late.
inside() {
    unshare --mount --propagation private sh -eu -c '
        root=$1
        command=$2
        mount --bind "$root" "$root"
        mount -t proc proc "$root/proc"
        mount --rbind /sys "$root/sys"
        mount --rbind /dev "$root/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        mkdir -p "$root/.old-root"
        # The bare system has no umount of its own: the host'\''s, reached through the old root.
        umount="/.old-root$(command -v umount)"
        cd "$root"
        pivot_root . .old-root
        "$umount" -l /.old-root
        rmdir /.old-root
        exec env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            HOME=/root LANG=C.UTF-8 SOURCE_DATE_EPOCH="$3" DEBIAN_FRONTEND=noninteractive \
            sh -eu -c "$command"
    ' sh "$root" "$1" "$epoch"
}

checkout_into() {
    mkdir -p "$root$1"
    git -C "$source_dir" archive "$commit" | tar -x -C "$root$1"
}

step "a minimal Debian ($suite) with mmdebstrap into $root"
mmdebstrap --variant=apt --include=make "$suite" "$root" ${MIRROR:-} \
    >"$logs/mmdebstrap.log" 2>&1 || { tail -n 30 "$logs/mmdebstrap.log"; fail "mmdebstrap"; }
done_step "$(inside 'dpkg-query -W -f . | wc -c') packages"

checkout_into /root/src
step "make run without a display (commit $commit)"
if inside 'cd /root/src && make run JOBS='"$jobs" >"$logs/run.log" 2>&1; then
    fail "make run without a display succeeded"
fi
grep -q '^make run needs a display' "$logs/run.log" ||
    { tail -n 30 "$logs/run.log"; fail "make run did not stop with its message"; }
[ -x "$root/root/src/build/stage/ze_dramkit" ] || fail "make run built no program"
done_step "stopped: $(grep '^make run needs a display' "$logs/run.log")"

step "make package in /root/src"
inside 'cd /root/src && make package JOBS='"$jobs" >"$logs/package.log" 2>&1 ||
    { tail -n 30 "$logs/package.log"; fail "make package"; }
done_step "$(cd "$root/root/src/build" && ls ./*.deb | xargs -n1 basename | tr '\n' ' ')"

step "make package in a second folder, /srv/elsewhere/src"
checkout_into /srv/elsewhere/src
inside 'cd /srv/elsewhere/src && make package JOBS='"$jobs" >"$logs/package-elsewhere.log" 2>&1 ||
    { tail -n 30 "$logs/package-elsewhere.log"; fail "make package in the second folder"; }
for deb in "$root"/root/src/build/*.deb; do
    cmp "$deb" "$root/srv/elsewhere/src/build/$(basename "$deb")" ||
        fail "$(basename "$deb") differs between the two folders"
done
done_step "the same bytes: $(cd "$root/root/src/build" && sha256sum ./*.deb | cut -c1-16 | tr '\n' ' ')"

step "make test in /root/src"
if ! inside 'cd /root/src && make test JOBS='"$jobs" >"$logs/test.log" 2>&1; then
    grep -E 'tests passed|\(Failed\)|\(Timeout\)|Not Run' "$logs/test.log" | tail -n 40
    fail "make test"
fi
done_step "$(grep 'tests passed' "$logs/test.log")"

step "make windows and make test-windows in /root/src, Qt for Windows built anew"
if ! inside 'cd /root/src && make test-windows JOBS='"$jobs" >"$logs/windows.log" 2>&1; then
    grep -E 'tests passed|\(Failed\)|\(Timeout\)|Not Run|Error' "$logs/windows.log" | tail -n 40
    fail "make test-windows"
fi
zip=$(cd "$root/root/src/build-windows" && ls ze_dramkit-windows-*.zip)
done_step "$zip; $(grep 'tests passed' "$logs/windows.log")"

step "apt: 1.0.1 (one package with zdk), then the two packages over it, -f install, purge"
inside '
    cd /root/src/build
    cli=$(ls ze-dramkit-cli_*.deb); gui=$(ls ze-dramkit_*.deb)
    previous=$(/root/src/packaging/previous_release.sh "$cli" "$gui" /root/previous)
    apt-get install -y "$previous"
    test -x /usr/bin/zdk && test -x /usr/bin/ze_dramkit
    apt-get install -y "./$cli" "./$gui"
    apt-get -f install -y
    for package in ze-dramkit ze-dramkit-cli; do
        test "$(dpkg-query -W -f "\${Status}" $package)" = "install ok installed"
    done
    test "$(dpkg-query -S /usr/bin/zdk)" = "ze-dramkit-cli: /usr/bin/zdk"
    test -x /usr/bin/ze_dramkit && test -x /usr/lib/ze_dramkit/ze_dramkit
    mkdir -p /tmp/home
    test "$(HOME=/tmp/home zdk get /usr/share/ze_dramkit/samples/ze7560_lpddr4x.bin uart_baud)" = 1500000
    apt-get purge -y ze-dramkit ze-dramkit-cli
    ! dpkg-query -W -f "\${Status}\n" ze-dramkit ze-dramkit-cli 2>/dev/null | grep -q installed
    test ! -e /usr/bin/zdk && test ! -e /usr/lib/ze_dramkit && test ! -e /usr/share/ze_dramkit
    test ! -e /usr/share/doc/ze-dramkit && test ! -e /usr/share/doc/ze-dramkit-cli
' >"$logs/apt.log" 2>&1 || { tail -n 40 "$logs/apt.log"; fail "the apt upgrade"; }
done_step "$(grep -c '^Unpacking ' "$logs/apt.log") unpacks, nothing left after the purge"

echo "all steps passed in $(($(date +%s) - started_all)) s; logs in $logs"
