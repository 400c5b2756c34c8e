#!/usr/bin/env bash
# Writers under Wine: several zdk.exe runs that each change one value of the same file in
# place take turns through the writers' lock, so that every change is in the file at the end;
# a run killed outright leaves the lock free for the next at once.
# Usage: check_writers.sh WINDOWS_STAGE
set -euo pipefail
stage=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/ze_dramkit/wine}
export WINEDEBUG=-all
cp -r "$stage" "$scratch/stage"
cd "$scratch/stage"
shared=samples/ze7560_lpddr4x.bin
edits=(lp4_freq=1866 row_bits_override=16 col_bits_override=10 bank_bits_override=3)

pids=()
for edit in "${edits[@]}"; do
    wine zdk.exe set "$shared" "$edit" --in-place >"$scratch/${edit%%=*}.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        echo "FAILED: zdk.exe set ${edits[$i]} beside the others:" >&2
        cat "$scratch/${edits[$i]%%=*}.log" >&2
        failed=1
    fi
done
held=$(wine zdk.exe export "$shared" 2>/dev/null | tr -d '\r')
for edit in "${edits[@]}"; do
    if ! grep -qx "$edit" <<<"$held"; then
        echo "FAILED: $edit was lost by a writer that did not wait its turn" >&2
        failed=1
    fi
done
[ $failed = 1 ] || echo "${#edits[@]} zdk.exe runs on one file took turns; every change is in it"
exit $failed
