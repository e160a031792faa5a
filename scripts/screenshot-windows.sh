#!/usr/bin/env bash
# Takes the pictures of the Windows windows in docs/ again: Tallyhall.exe and Tallyset.exe of the
# cross-build (build-windows/ or $WINDOWS_BUILD_DIR, made by scripts/test-windows.sh), each started
# under Wine on an Xvfb screen in a copy of examples/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WINDOWS_BUILD_DIR:-$root/build-windows}"
driver="$build/bin/window_driver.exe"
for built in Tallyhall.exe Tallyset.exe window_driver.exe; do
  [ -f "$build/bin/$built" ] || { echo "no $build/bin/$built: run scripts/test-windows.sh" >&2; exit 1; }
done

export WINEPREFIX="$build/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8
work="$(mktemp -d)"
source "$root/tests/windows/wine_screen.sh"
trap 'stop_wine_screen; rm -rf "$work"' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  unset DISPLAY
  wineboot -i > "$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
  wineserver -w
fi
start_wine_screen "$work/xvfb.log"

# program caption picture
for shown in "Tallyhall.exe|Zaz e3.0|tallyhall-windows.png" "Tallyset.exe|Zodod Ovo v1|tallyset-windows.png"; do
  IFS='|' read -r program caption picture <<< "$shown"
  rm -rf "$work/examples" && cp -r "$root/examples" "$work/examples"
  (cd "$work/examples" && wine "$build/bin/$program" > /dev/null 2>&1) &
  running=$!
  wine "$driver" wait "$caption" 60
  sleep 2  # until every control has painted
  read -r left top width height _ <<< "$(wine "$driver" outer "$caption" | tr -d '\r')"
  xwd -root -silent | convert xwd:- -crop "${width}x${height}+${left}+${top}" +repage \
    "$root/docs/$picture"
  wine "$driver" close "$caption"
  wait "$running"
  echo "docs/$picture"
done
