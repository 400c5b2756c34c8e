#!/bin/sh
# The programs as built, unstripped, with their debug info, hold no byte of the folders they
# were built in, so that a build in any folder gives the same programs and packages.
# Usage: test_build_paths.sh SOURCE_DIR BUILD_DIR PROGRAM...
set -eu
source_dir=$1
build_dir=$2
shift 2
[ "$#" -gt 0 ] || { echo "no programs given" >&2; exit 1; }
status=0
for program in "$@"; do
    readelf -S "$program" | grep -q '\.debug_info' ||
        { echo "$program has no debug info to look at" >&2; status=1; }
    for folder in "$source_dir" "$build_dir" "$(readlink -f "$source_dir")" "$(readlink -f "$build_dir")"; do
        if grep -q -a -F -- "$folder" "$program"; then
            echo "$program holds the path $folder:" >&2
            grep -a -o -F -- "$folder" "$program" | head -n 1 >&2
            strings -a "$program" | grep -F -- "$folder" | sort -u | head -n 5 >&2
            status=1
        fi
    done
done
[ "$status" = 0 ] && echo "no build path in: $*"
exit "$status"
