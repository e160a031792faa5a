#!/usr/bin/env bash
# Every C++ file of the project, NUL-separated: what format.sh lays out and test.sh checks.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
find "$root/common" "$root/generator" "$root/setup" "$root/tests" "$root/bench" "$root/fuzz" \
  \( -name '*.cpp' -o -name '*.h' \) -print0
