#!/usr/bin/env bash
# Installs what is needed, checks the layout of every C++ file, builds, and runs every test: once
# in a plain build, with the Debian packages built and checked after it (and the timer in a booted
# container), once cross-built for Windows under Wine, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets for a short time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-test-deps.sh"

# Every C++ file of the project as .clang-format lays it out (scripts/format.sh applies it).
"$root/scripts/cpp-files.sh" | xargs -0 clang-format --dry-run -Werror

export QT_QPA_PLATFORM=offscreen

# The plain build takes the benchmarks in too, so that they keep building.
BUILD_DIR="$root/build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DTALLY_TESTS=ON -DTALLY_BENCH=ON
ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)"
# The Debian packages, built and checked against the programs of this build.
BUILD_DIR="$root/build" "$root/scripts/package-test.sh"
# The timer for real: the package in a booted Debian 12 container (skipped, saying why, where no
# container can start).
"$root/tests/timer/container_test.sh" "$root/build-deb/tallyhall-run_$(dpkg-parsechangelog \
  -l "$root/debian/changelog" -S Version)_$(dpkg --print-architecture).deb"

# The portable parts cross-built for Windows and run under Wine.
"$root/scripts/test-windows.sh" "$root/build/bin/tallyhall-run"

if [ "${TALLY_SKIP_SANITIZERS:-0}" != "1" ]; then
  BUILD_DIR="$root/build-sanitize" "$root/scripts/build.sh" \
    -DCMAKE_BUILD_TYPE=Debug -DTALLY_SANITIZE=ON -DTALLY_BENCH=OFF
  # Leaks are errors too: the suite, window tests included, leaves no memory unreachable (what Qt
  # and fontconfig keep for the process's life stays reachable, which LeakSanitizer accepts).
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$(nproc)"
fi

# Every fuzz target for a short, fixed time under both sanitizers, from a fixed seed so that the
# verdict does not change from run to run; new ground is for longer runs (see the README).
if [ "${TALLY_SKIP_FUZZ:-0}" != "1" ]; then
  FUZZ_SEED="${FUZZ_SEED:-1}" "$root/scripts/fuzz.sh"
fi
