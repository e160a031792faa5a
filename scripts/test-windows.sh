#!/usr/bin/env bash
# Cross-builds the portable parts for Windows with MinGW-w64 (tallyhall-run.exe, the two windows
# Tallyhall.exe and Tallyset.exe, and the core tests, into build-windows/ or $WINDOWS_BUILD_DIR)
# and runs them under Wine: the core tests and tallyhall-run's contract through CTest, a ranking
# of examples/ that must come out byte for byte as the Linux program's, on a Russian and on an
# English Windows, a page held open by another program (tests/windows/hold_file.cpp), and the
# windows on an Xvfb screen (tests/windows/run.sh). Last, it makes the
# installer and the zip (scripts/build-windows-packages.sh) and checks them
# (scripts/windows-package-test.sh).
#
# Usage: test-windows.sh [LINUX_TALLYHALL_RUN]   (default: build/bin/tallyhall-run)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WINDOWS_BUILD_DIR:-$root/build-windows}"
linux_run="${1:-$root/build/bin/tallyhall-run}"

BUILD_DIR="$build" "$root/scripts/build.sh" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DTALLY_PORTABLE_ONLY=ON -DTALLY_BENCH=OFF -DTALLY_TESTS=ON
program="$build/bin/tallyhall-run.exe"

# A bare Windows has its system DLLs and nothing else: no MinGW runtime may be needed.
for built in tallyhall-run.exe Tallyhall.exe Tallyset.exe; do
  foreign_dlls="$(x86_64-w64-mingw32-objdump -p "$build/bin/$built" | sed -n 's/^\s*DLL Name: //p' \
    | grep -viE '^(kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+|advapi32|user32|gdi32|comctl32|shell32|ws2_32|ntdll)\.dll$' \
    || true)"
  if [ -n "$foreign_dlls" ]; then
    echo "$built needs DLLs a bare Windows lacks: $foreign_dlls" >&2
    exit 1
  fi
  # Its manifest: the common controls 6 (visual styles), DPI awareness per monitor with the older
  # form as fallback, and Windows 10 among the supported systems (else Windows lies about itself).
  manifest="$(wrestool -x --raw --type=24 "$build/bin/$built")"
  for wanted in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
    '>true/pm</dpiAware>' '>PerMonitorV2, PerMonitor</dpiAwareness>' \
    'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"'; do
    if ! grep -qF "$wanted" <<< "$manifest"; then
      echo "the manifest of $built lacks $wanted" >&2
      exit 1
    fi
  done
done

# A Wine of our own, made once: no display, no prompts to install Mono or Gecko, no diagnostics
# of Wine's own mixed into what the programs print.
export WINEPREFIX="$build/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Windows as the operators have it: Russian, code page 1251 for the ANSI names. Wine takes both
# from the locale, and resets the user's regional settings whenever the locale changes.
export LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8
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

# A former run stopped half-way may have left its decimal point in the user's settings.
wine reg delete 'HKCU\Control Panel\International' /v sDecimal /f > /dev/null 2>&1 || true

ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"

# examples/ ranked by both programs: on Windows once with the decimal point set in the user's
# regional settings (kept in the registry, as Windows keeps them), once with the Russian default,
# the comma, and once on an English Windows (code page 1252, the point), where the names on disk
# must be the same Cyrillic ones. The English run names its folder with -C, in Cyrillic.
if [ ! -x "$linux_run" ]; then
  echo "no Linux tallyhall-run at $linux_run to compare with; build it first" >&2
  exit 1
fi
international='HKCU\Control Panel\International'
for windows in "ru_RU.UTF-8 ." "ru_RU.UTF-8 ," "C.UTF-8 ."; do
  read -r windows_locale separator <<< "$windows"
  for side in linux windows; do
    rm -rf "${work:?}/$side"
    cp -r "$root/examples" "$work/$side"
    rm -rf "$work/$side/output" && mkdir "$work/$side/output"
  done
  linux_locale=ru_RU.UTF-8
  [ "$separator" = , ] || linux_locale=C.UTF-8
  if [ "$windows_locale" = ru_RU.UTF-8 ] && [ "$separator" = . ]; then
    LC_ALL=$windows_locale wine reg add "$international" /v sDecimal /t REG_SZ /d . /f > /dev/null 2>&1
  else
    LC_ALL=$windows_locale wine reg delete "$international" /v sDecimal /f > /dev/null 2>&1 || true
  fi
  LC_ALL=$linux_locale LANG=$linux_locale "$linux_run" -C "$work/linux"
  if [ "$windows_locale" = C.UTF-8 ]; then
    mv "$work/windows" "$work/рейтинг"
    LC_ALL=$windows_locale LANG=$windows_locale wine "$program" -C "$work/рейтинг" < /dev/null
    mv "$work/рейтинг" "$work/windows"
  else
    (cd "$work/windows" && LC_ALL=$windows_locale LANG=$windows_locale wine "$program" < /dev/null)
  fi
  if ! "$root/scripts/same-pages.sh" "$work/linux/output" "$work/windows/output" > "$work/differences"; then
    echo "tallyhall-run.exe under $windows_locale with the separator '$separator' ranks examples/" \
      "differently:" >&2
    head -20 "$work/differences" >&2
    exit 1
  fi
  grep -rq "<td>[0-9]*[$separator][0-9]</td>" "$work/windows/output" \
    || { echo "no skill value with '$separator' in the pages" >&2; exit 1; }
done
[ -f "$work/windows/output/Светлана.html" ] \
  || { echo "no page named Светлана.html on an English Windows" >&2; exit 1; }
echo "tallyhall-run.exe under Wine ranks examples/ byte for byte as tallyhall-run does, with the" \
  "same names on disk, under code pages 1251 and 1252"

# A page that another program holds open without sharing it, as a virus scanner or a search
# indexer does: held for a second, the run waits for it and succeeds; held for ten, the run fails
# as for any page it cannot replace, and TOP.html keeps the former ranking.
held="$work/held"
rm -rf "$held"
cp -r "$root/examples" "$held"
rm -rf "$held/output" && mkdir "$held/output"
(cd "$held" && wine "$program" < /dev/null)
page=""
for candidate in "$held"/output/*.html; do
  candidate="${candidate##*/}"
  # A Latin name, which the holder's command line carries whatever the code page.
  if [ "$candidate" != TOP.html ] && LC_ALL=C grep -qx '[A-Za-z]*\.html' <<< "$candidate"; then
    page="$candidate"
    break
  fi
done
[ -n "$page" ] || { echo "no page of examples/ to hold open" >&2; exit 1; }
for seconds in 1 10; do
  printf 'former ranking' > "$held/output/TOP.html"
  rm -f "$held/ready"
  (cd "$held" && wine "$build/bin/hold_file.exe" "output\\$page" "${seconds}000" ready < /dev/null) &
  holder=$!
  for _ in $(seq 100); do [ -f "$held/ready" ] && break; sleep 0.1; done
  [ -f "$held/ready" ] || { echo "hold_file did not take output/$page" >&2; exit 1; }
  status=0
  (cd "$held" && wine "$program" < /dev/null 2> "$work/held-errors") || status=$?
  wait "$holder"
  if [ "$seconds" = 1 ]; then
    if [ "$status" != 0 ] || [ "$(cat "$held/output/TOP.html")" = "former ranking" ]; then
      echo "a page held open for a second stopped the run (status $status):" >&2
      cat "$work/held-errors" >&2
      exit 1
    fi
  else
    expected="tallyhall-run: Cannot create file output/$page."
    if [ "$status" != 1 ] || [ "$(head -1 "$work/held-errors" | tr -d '\r')" != "$expected" ] \
      || [ "$(cat "$held/output/TOP.html")" != "former ranking" ]; then
      echo "a page held open for ten seconds: status $status, TOP.html" \
        "$(head -c 40 "$held/output/TOP.html"), standard error:" >&2
      cat "$work/held-errors" >&2
      exit 1
    fi
  fi
done
echo "tallyhall-run.exe waits for a page held open for a second, and fails on one held for ten" \
  "keeping the former TOP.html"

# The two windows, Tallyhall.exe and Tallyset.exe, on an Xvfb screen.
bash "$root/tests/windows/run.sh" "$build" "$(dirname "$linux_run")"

# What a Windows operator downloads, made from this build: the installer and the zip, checked in a
# Wine of their own.
"$root/scripts/build-windows-packages.sh"
"$root/scripts/windows-package-test.sh" "$linux_run"
