#!/bin/sh
# The programs as built, unstripped, with their debug info, hold no byte of the folders they
# were built in, so that a build in any folder gives the same programs and packages.
# Usage: test_build_paths.sh [--debug-info-only] SOURCE_DIR BUILD_DIR PROGRAM...
# A sanitizer build (never shipped) keeps the paths in its reports' source locations, which the
# compiler does not map: there only the debug info is looked at.
set -eu
debug_only=""
if [ "${1:-}" = --debug-info-only ]; then
    debug_only=yes
    shift
fi
source_dir=$1
build_dir=$2
shift 2
[ "$#" -gt 0 ] || { echo "no programs given" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for program in "$@"; do
    sections=$(readelf -SW "$program" | grep -o '\.debug_[a-z_]*' | sort -u)
    echo "$sections" | grep -qx '\.debug_info' ||
        { echo "$program has no debug info to look at" >&2; status=1; }
    looked_at="$program"
    if [ -n "$debug_only" ]; then
        looked_at="$scratch/debug-info"
        : >"$looked_at"
        for section in $sections; do
            objcopy --dump-section "$section=$scratch/section" "$program" "$scratch/copy"
            cat "$scratch/section" >>"$looked_at"
        done
    fi
    for folder in "$source_dir" "$build_dir" "$(readlink -f "$source_dir")" "$(readlink -f "$build_dir")"; do
        if grep -q -a -F -- "$folder" "$looked_at"; then
            echo "$program holds the path $folder:" >&2
            strings -a "$looked_at" | grep -F -- "$folder" | sort -u | head -n 5 >&2
            status=1
        fi
    done
done
[ "$status" = 0 ] && echo "no build path in${debug_only:+ the debug info of}: $*"
exit "$status"
