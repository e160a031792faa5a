#!/usr/bin/env bash
# Cross-builds the portable parts for Windows with MinGW-w64 (tallyhall-run.exe and the core
# tests, into build-windows/ or $WINDOWS_BUILD_DIR) and runs them under Wine: the core tests and
# tallyhall-run's contract through CTest, then a ranking of examples/ that must come out byte for
# byte as the Linux program's.
#
# Usage: test-windows.sh [LINUX_TALLYHALL_RUN]   (default: build/bin/tallyhall-run)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WINDOWS_BUILD_DIR:-$root/build-windows}"
linux_run="${1:-$root/build/bin/tallyhall-run}"

BUILD_DIR="$build" "$root/scripts/build.sh" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DTALLY_PORTABLE_ONLY=ON -DTALLY_BENCH=OFF
program="$build/bin/tallyhall-run.exe"

# A bare Windows has its system DLLs and nothing else: no MinGW runtime may be needed.
foreign_dlls="$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' \
  | grep -viE '^(kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+|advapi32|user32|ws2_32|ntdll)\.dll$' \
  || true)"
if [ -n "$foreign_dlls" ]; then
  echo "tallyhall-run.exe needs DLLs a bare Windows lacks: $foreign_dlls" >&2
  exit 1
fi

# A Wine of our own, made once: no display, no prompts to install Mono or Gecko, no diagnostics
# of Wine's own mixed into what the programs print.
export WINEPREFIX="$build/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i > "$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log" >&2; exit 1; }
  wineserver -w
fi
# One server for the many short programs the tests start, ended when this script ends.
work="$(mktemp -d)"
trap 'wineserver -k 2> /dev/null || true; rm -rf "$work"' EXIT
wineserver -p
# The first program starts Wine's services, which stay and keep its output open: start them here,
# where no test waits for the end of that output.
wine "$program" --version < /dev/null > /dev/null 2>&1

# The core tests see a Russian system, the operators' own: code page 1251 for the ANSI names.
LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 \
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"

# examples/ ranked by both programs, under settings with a point and with a comma.
if [ ! -x "$linux_run" ]; then
  echo "no Linux tallyhall-run at $linux_run to compare with; build it first" >&2
  exit 1
fi
for locale in C.UTF-8 ru_RU.UTF-8; do
  for side in linux windows; do
    rm -rf "${work:?}/$side"
    cp -r "$root/examples" "$work/$side"
    rm -rf "$work/$side/output" && mkdir "$work/$side/output"
  done
  LC_ALL=$locale LANG=$locale "$linux_run" -C "$work/linux"
  (cd "$work/windows" && LC_ALL=$locale LANG=$locale wine "$program")
  if ! diff -r "$work/linux/output" "$work/windows/output" > "$work/differences"; then
    echo "tallyhall-run.exe under $locale ranks examples/ differently from tallyhall-run:" >&2
    head -20 "$work/differences" >&2
    exit 1
  fi
  [ -f "$work/windows/output/TOP.html" ] || { echo "no TOP.html under $locale" >&2; exit 1; }
done
echo "tallyhall-run.exe under Wine ranks examples/ byte for byte as tallyhall-run does"
