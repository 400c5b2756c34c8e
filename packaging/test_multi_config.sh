#!/bin/sh
# Configures and builds the product with a multi-config generator (Ninja Multi-Config, Release,
# the shape of the Windows steps) and checks that it stages the same build/stage layout as a
# single-config build: no folder per configuration, and the staged programs work.
set -eu
source_dir=$1
scratch_parent=$2
prefix_path=${3:-}

# It runs beside the other tests, on a machine that may be shared: at most eight jobs.
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

# Every run configures and builds a fresh tree; ccache, kept beside it, spares a run the
# compiles of the files that did not change since the last one. The tree's path stays the same
# from run to run, so that the compiles match.
scratch="$scratch_parent/tree"
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
launcher=""
if command -v ccache >/dev/null; then
    launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    CCACHE_DIR="$scratch_parent/ccache"
    CCACHE_MAXSIZE=500M
    export CCACHE_DIR CCACHE_MAXSIZE
fi

cmake -S "$source_dir" -B "$scratch" -G "Ninja Multi-Config" $launcher \
    ${prefix_path:+-DCMAKE_PREFIX_PATH="$prefix_path"} \
    >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log"; exit 1; }
# The editor window test includes the generated form headers from outside the window library.
cmake --build "$scratch" --config Release -j "$jobs" \
    --target ze_dramkit ze_stage_resources ze_stage_tools test_caller_dir \
    >"$scratch/build.log" 2>&1 || { tail -n 40 "$scratch/build.log"; exit 1; }

stage="$scratch/stage"
for file in ze_dramkit resource/tools/dramkit resource/tools/ldrjoin \
            resource/config/ddrbin_param.csv resource/image/logo.icon \
            samples/ze7560_lpddr4x.bin samples/ze7560_boot_loader.bin; do
    [ -f "$stage/$file" ] || { echo "the stage lacks $file"; ls -R "$stage"; exit 1; }
done
for program in ze_dramkit resource/tools/dramkit resource/tools/ldrjoin; do
    [ -x "$stage/$program" ] || { echo "$program is not executable"; exit 1; }
done
unexpected=$(find "$stage" -type d \( -name Debug -o -name Release -o -name RelWithDebInfo \
                                       -o -name MinSizeRel \))
[ -z "$unexpected" ] || { echo "folders per configuration in the stage: $unexpected"; exit 1; }

QT_QPA_PLATFORM=offscreen "$scratch/tests/Release/test_caller_dir" >"$scratch/test.log" 2>&1 ||
    { cat "$scratch/test.log"; exit 1; }
echo "Ninja Multi-Config Release staged build/stage as a single-config build does"
