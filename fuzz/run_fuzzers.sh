#!/usr/bin/env bash
# Runs every fuzzer for a bounded time on a working copy of its seed corpus, then prints the
# executions and coverage of each. Fails on any finding (crash, leak, timeout, sanitizer
# report) and on a fuzzer that ran fewer than a million inputs.
#   run_fuzzers.sh <fuzzer dir> <seed corpus dir> <seconds per fuzzer>
set -uo pipefail
fuzzer_dir=$1
seed_dir=$2
seconds=$3
min_runs=1000000

work=$fuzzer_dir/work
mkdir -p "$work"
summary=()
failed=0
for fuzzer in "$fuzzer_dir"/fuzz_*; do
    [ -x "$fuzzer" ] && [ -f "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus=$work/corpus/$name
    mkdir -p "$corpus" "$work/artifacts"
    log=$work/$name.log
    # Room for a few lines, table rows or a small image; longer inputs only slow the search.
    case $name in
        fuzz_description_view) max_len=128 ;;
        fuzz_param_text | fuzz_range | fuzz_drop_path | fuzz_pack_options | fuzz_csv_reader)
            max_len=256 ;;
        *) max_len=512 ;;
    esac
    echo "== $name: $seconds s"
    # Two worker processes, and short allocation stacks: under ASan and UBSan the text parsers
    # run too slowly in one process. Rerun a finding's input alone for the full stacks.
    ASAN_OPTIONS=malloc_context_size=2:quarantine_size_mb=16 \
        "$fuzzer" -fork=2 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -max_len="$max_len" -artifact_prefix="$work/artifacts/$name-" \
            "$corpus" "$seed_dir/$name" >"$log" 2>&1
    status=$?
    # The parent's status lines begin with the executions of all workers so far: "#<runs>: cov: ..."
    runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    verdict=ok
    if [ "$status" -ne 0 ]; then
        verdict="FINDING (exit $status), see $log"
        tail -n 40 "$log"
    elif [ -z "$runs" ] || [ "$runs" -lt "$min_runs" ]; then
        verdict="too few executions"
    fi
    [ "$verdict" = ok ] || failed=1
    summary+=("$(printf '%-24s %10s runs  cov %5s  ft %6s  %s' "$name" "${runs:-?}" "${cov:-?}" \
        "${ft:-?}" "$verdict")")
done
echo
printf '%s\n' "${summary[@]}"
exit $failed
