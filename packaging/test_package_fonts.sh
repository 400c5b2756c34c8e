#!/bin/sh
# Every Chinese text of the program must show with any one font of the package's Depends line:
# fontconfig is given only the files of that font, and the coverage check must pass. With
# DejaVu alone the same check must fail, or it proves nothing.
set -eu
coverage=$1
source_dir=$2
shift 2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs the coverage check with fontconfig restricted to the font files of the given package.
check_with() {
    package=$1
    fonts="$scratch/$package/fonts"
    mkdir -p "$fonts" "$scratch/$package/cache"
    dpkg -L "$package" | grep -E '\.(ttf|ttc|otf)$' | while read -r file; do
        ln -s "$file" "$fonts/"
    done
    if [ -z "$(ls "$fonts")" ]; then
        echo "$package is not installed or holds no font"
        return 3
    fi
    cat >"$scratch/$package/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$fonts</dir>
  <cachedir>$scratch/$package/cache</cachedir>
</fontconfig>
CONF
    FONTCONFIG_FILE="$scratch/$package/fonts.conf" "$coverage" "$source_dir" \
        >"$scratch/$package/out" 2>&1
}

for package in "$@"; do
    if ! check_with "$package"; then
        echo "not every Chinese character shows with $package alone:"
        cat "$scratch/$package/out"
        exit 1
    fi
    echo "$package alone:"
    grep -e '^fonts: ' -e '^Chinese characters: ' "$scratch/$package/out"
done

status=0
check_with fonts-dejavu-core || status=$?
if [ "$status" != 1 ] || ! grep -q '^missing: .*确' "$scratch/fonts-dejavu-core/out"; then
    echo "the check did not fail with DejaVu alone:"
    cat "$scratch/fonts-dejavu-core/out"
    exit 1
fi
echo "fonts-dejavu-core alone, as it must, fails:"
grep -e '^fonts: ' -e '^Chinese characters: ' "$scratch/fonts-dejavu-core/out"
