#!/usr/bin/env bash
# Lays out every C++ file of the project as .clang-format says; scripts/test.sh checks the same
# files and fails on any that is not.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/cpp-files.sh" | xargs -0 clang-format -i
