#!/bin/sh
# Kills zdk at random moments while the user nobody writes a 0666 DDR bin in place in a
# root-owned 0755 folder (no temporary file can lie beside it), with every write and sync
# slowed by strace, then lets the next run end what the killed one left. Every file must be
# old or new after that, never empty or mixed. Needs root (for nobody), setpriv and strace.
#   tests/kill_storm_in_place.sh STAGE_DIR [RUNS] [DELAY_US]
# STAGE_DIR is the build's stage folder (build/stage); RUNS defaults to 40, DELAY_US (the delay
# before each write and sync system call) to 30000. Prints what became of the runs.
set -eu

stage=${1:?usage: $0 STAGE_DIR [RUNS] [DELAY_US]}
runs=${2:-40}
delay=${3:-30000}
[ "$(id -u)" = 0 ] || { echo "$0: needs root to run zdk as nobody" >&2; exit 77; }
getent passwd nobody > /dev/null || { echo "$0: no user nobody" >&2; exit 77; }
command -v strace > /dev/null || { echo "$0: needs strace" >&2; exit 77; }

scratch=$(mktemp -d /tmp/kill-storm-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
chmod 0755 "$scratch"
mkdir -p "$scratch/stage" "$scratch/locked" "$scratch/state" "$scratch/tmp" "$scratch/out"
cp -a "$stage/zdk" "$stage/resource" "$scratch/stage/"
chmod 1777 "$scratch/tmp"
chmod 0777 "$scratch/state" "$scratch/out"
board=$scratch/locked/board.bin
original=$scratch/original.bin
cp "$stage/samples/ze7560_lpddr4x.bin" "$original"
cp "$original" "$board"
chmod 0666 "$board"

as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups \
        env TMPDIR="$scratch/tmp" XDG_STATE_HOME="$scratch/state" "$@"
}

# The new content, as an uninterrupted run writes it.
as_nobody "$scratch/stage/zdk" set "$board" uart_baud=115200 -o "$scratch/out/new.bin" --quiet
old=$(sha256sum < "$original")
new=$(sha256sum < "$scratch/out/new.bin")
[ "$old" != "$new" ] || { echo "$0: the edit changes nothing" >&2; exit 1; }

# How long a slowed run takes, so that the kills fall inside one.
slowed_run() {
    strace -f -qq -o "$scratch/strace.log" -e trace=write,fsync,fdatasync \
        -e inject=write,fsync,fdatasync:delay_enter="$delay" \
        setpriv --reuid=65534 --regid=65534 --clear-groups \
        env TMPDIR="$scratch/tmp" XDG_STATE_HOME="$scratch/state" \
        "$scratch/stage/zdk" set "$board" uart_baud=115200 --in-place --quiet
}
start=$(date +%s%N)
slowed_run
span_ms=$((($(date +%s%N) - start) / 1000000))
[ "$(sha256sum < "$board")" = "$new" ] || { echo "$0: the slowed run wrote otherwise" >&2; exit 1; }

killed=0 journalled=0 rolled_back=0 finished=0 old_after=0 new_after=0 bad=0
i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    cat "$original" > "$board"
    slowed_run > "$scratch/run.log" 2>&1 &
    tracer=$!
    # A random moment of the run's last part, where the journal is kept and the file written.
    sleep "$(awk -v seed="$$$i" -v span="$span_ms" \
        'BEGIN { srand(seed); printf "%.3f", (0.6 + rand() * 0.45) * span / 1000 }')"
    # The background job is a subshell running strace, whose child is the run.
    tracing=$(pgrep -P "$tracer" || true)
    run=$( [ -n "$tracing" ] && pgrep -P "$tracing" || true)
    if [ -n "$run" ] && kill -KILL "$run" 2> /dev/null; then
        killed=$((killed + 1))
    fi
    wait "$tracer" || true
    if ls "$scratch/state/ze_dramkit/journal/"*.journal > /dev/null 2>&1; then
        journalled=$((journalled + 1))
    fi
    said=$(as_nobody "$scratch/stage/zdk" info "$board" 2>&1 > "$scratch/info.log" || true)
    case $said in
    *"rolled back"*) rolled_back=$((rolled_back + 1)) ;;
    *"after its last byte"*) finished=$((finished + 1)) ;;
    esac
    now=$(sha256sum < "$board")
    if [ "$now" = "$old" ]; then
        old_after=$((old_after + 1))
    elif [ "$now" = "$new" ]; then
        new_after=$((new_after + 1))
    else
        bad=$((bad + 1))
        echo "run $i: $board is neither old nor new ($(stat -c %s "$board") bytes): $said" >&2
    fi
done

echo "span=${span_ms}ms runs=$runs killed=$killed killed_with_journal=$journalled rolled_back=$rolled_back" \
    "finished=$finished old=$old_after new=$new_after neither=$bad"
[ "$bad" = 0 ]
