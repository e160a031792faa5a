#!/usr/bin/env bash
# Installs what is needed, checks the layout of every C++ file, builds, and runs every test: once
# in a plain build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

# Every C++ file of the project as .clang-format lays it out.
find "$root/common" "$root/generator" "$root/setup" "$root/tests" "$root/bench" \
  \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror

export QT_QPA_PLATFORM=offscreen

# The plain build takes the benchmarks in too, so that they keep building.
BUILD_DIR="$root/build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DTALLY_BENCH=ON
ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)"

# Permissions do not bind the superuser, so the tests of refused writes skip under root, as CI
# runs. There the shared core's tests run once more as an unprivileged user, and none may skip.
if [ "$(id -u)" -eq 0 ]; then
  unprivileged="$(mktemp -d)"
  trap 'rm -rf "$unprivileged"' EXIT
  cp "$root/build/bin/tally_common_tests" "$unprivileged/"
  chmod 755 "$unprivileged" "$unprivileged/tally_common_tests"
  install -d -o 65534 -g 65534 "$unprivileged/tmp"
  if ! output="$(cd "$unprivileged/tmp" && TMPDIR="$unprivileged/tmp" \
    setpriv --reuid=65534 --regid=65534 --clear-groups ../tally_common_tests 2>&1)"; then
    echo "$output"
    exit 1
  fi
  if grep -q '^\[  SKIPPED \]' <<<"$output"; then
    echo "$output"
    echo "test.sh: tests skipped even as an unprivileged user" >&2
    exit 1
  fi
  echo "Shared core's tests as an unprivileged user: $(grep '^\[  PASSED  \]' <<<"$output")"
fi

if [ "${TALLY_SKIP_SANITIZERS:-0}" != "1" ]; then
  BUILD_DIR="$root/build-sanitize" "$root/scripts/build.sh" \
    -DCMAKE_BUILD_TYPE=Debug -DTALLY_SANITIZE=ON -DTALLY_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$(nproc)"
fi
