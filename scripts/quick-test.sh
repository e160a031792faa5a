#!/usr/bin/env bash
# The quick check while working: the plain build and its unit, window and program tests, without
# Wine, the browser, the packages, the sanitizers or fuzzing, which scripts/test.sh adds (CI runs
# that one). Needs the packages scripts/install-test-deps.sh installs; run it, or test.sh, once
# first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen
# The same options as test.sh's plain build, so that both share build/ without reconfiguring.
BUILD_DIR="$root/build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DTALLY_BENCH=ON
ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)" -E '^browser_links$'
