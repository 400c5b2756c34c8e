#!/usr/bin/env bash
# zdk.exe under Wine and the Linux zdk, given the same samples and the same edits, write the
# same DDR bin and the same loader, byte for byte; the pack time is pinned as reproducible
# builds pin it.
# Usage: check_same_bytes.sh LINUX_STAGE WINDOWS_STAGE
set -euo pipefail
linux_stage=$1
windows_stage=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export SOURCE_DATE_EPOCH=1767225600 TZ=UTC
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/ze_dramkit/wine}
export WINEDEBUG=-all

cp -r "$linux_stage" "$scratch/linux"
cp -r "$windows_stage" "$scratch/windows"
# A name outside every ANSI code page but UTF-16, through zdk.exe and the tools alike.
for side in linux windows; do
    cp "$scratch/$side/samples/ze7560_lpddr4x.bin" "$scratch/$side/samples/ze7560 板子.bin"
done
failed=0
# Each case: the sample, then the edits.
while IFS='|' read -r sample edits; do
    [ -n "$sample" ] || continue
    out=${sample%.bin}_edited.bin
    # shellcheck disable=SC2086
    (cd "$scratch/linux" && ./zdk set "samples/$sample" $edits -o "$out" >/dev/null)
    # shellcheck disable=SC2086
    (cd "$scratch/windows" && wine zdk.exe set "samples/$sample" $edits -o "$out" >/dev/null)
    if cmp -s "$scratch/linux/$out" "$scratch/windows/$out" &&
        ! cmp -s "$scratch/linux/$out" "$scratch/linux/samples/$sample"; then
        echo "same bytes: $sample with $edits"
    else
        echo "FAILED: $sample with $edits: zdk.exe wrote other bytes than zdk" >&2
        failed=1
    fi
done <<'CASES'
ze7560_lpddr4x.bin|uart_baud=115200 lp4x_freq=1866
ze7560_boot_loader.bin|uart_baud=921600
ze7560 板子.bin|uart_baud=921600
CASES
exit $failed
