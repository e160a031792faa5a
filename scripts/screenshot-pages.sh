#!/usr/bin/env bash
# Takes the README's picture of a ranking page, docs/top-page.png: the example ranked, served
# and shown in Debian's Chromium, the same set-up as the browser test (tests/browser).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-test-deps.sh"
BUILD_DIR="$root/build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release

"$root/tests/browser/run.sh" "$root/build/bin/tallyhall-run" --screenshot "$root/docs/top-page.png"
echo "Wrote $root/docs/top-page.png"
