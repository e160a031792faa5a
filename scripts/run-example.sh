#!/usr/bin/env bash
# Installs what is needed, builds, and makes the example ranking: one automatic, headless run of
# Tallyhall on the files in examples/, leaving TOP.html and the character pages in
# examples/output/.
#
# examples/setup.txt keeps the automatic switch off so that the window, started in examples/,
# stays open for the operator. The scheduled run therefore gets a working directory of its own:
# the same top.cfg, skill.cfg and ignore.txt, and a setup.txt with the same paths made absolute,
# the switch on ("0") and the output directory examples/output/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
BUILD_DIR="$root/build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release

examples="$root/examples"
output="$examples/output"
mkdir -p "$output"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$examples/top.cfg" "$examples/skill.cfg" "$examples/ignore.txt" "$work/"

# setup.txt lines: account save, character save, main template, automatic switch, output
# directory, character template, free text. CR LF, as the programs write it.
line() { sed -n "${1}p" "$examples/setup.txt" | tr -d '\r'; }
{
  printf '%s\r\n' "$examples/$(line 1)" "$examples/$(line 2)" "$examples/$(line 3)" "0" \
    "$output/" "$examples/$(line 6)" "$(line 7)"
} > "$work/setup.txt"

(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/build/bin/Tallyhall")
echo "Pages written to $output:"
ls "$output"
