#!/usr/bin/env bash
# Installs what the build needs (no test tools), builds the three programs, and makes the example
# ranking: one run of tallyhall-run in examples/, leaving TOP.html and the character pages in
# examples/output/.
#
# examples/setup.txt keeps the automatic switch off, so that the window started in examples/
# stays open for the operator; tallyhall-run ranks whatever the switch says.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
BUILD_DIR="$root/build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DTALLY_TESTS=OFF \
  -DTALLY_BENCH=OFF

"$root/build/bin/tallyhall-run" -C "$root/examples"
echo "Pages written to $root/examples/output:"
ls "$root/examples/output"
