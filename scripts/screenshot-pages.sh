#!/usr/bin/env bash
# Takes the README's picture of a ranking page, docs/top-page.png: the example ranked, served
# and shown in Debian's Chromium, the same set-up as the browser test (tests/browser).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
BUILD_DIR="$root/build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release

program="$root/build/bin/tallyhall-run"
[ -x "$program" ] || program="$root/build/bin/Tallyhall"
"$root/tests/browser/run.sh" "$program" --screenshot "$root/docs/top-page.png"
echo "Wrote $root/docs/top-page.png"
