#!/usr/bin/env bash
# Takes the pictures of the Windows windows in docs/ again: Tallyhall.exe and Tallyset.exe of the
# cross-build (build-windows/ or $WINDOWS_BUILD_DIR, made by scripts/test-windows.sh), each started
# under Wine on an Xvfb screen in a copy of examples/: at 100 % alone, and at 100, 125, 150 and
# 200 % side by side.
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

# Each window at 100, 125, 150 and 200 % (Wine's LogPixels), side by side in one picture, the
# 100 % one also alone. The screen is large enough for the largest.
dpis=(96 120 144 192)
export WINE_SCREEN_SIZE=1800x1400 WINE_DESKTOP_SIZE=1700x1300
# program caption picture
windows=("Tallyhall.exe|Zaz e3.0|tallyhall-windows" "Tallyset.exe|Zodod Ovo v1|tallyset-windows")
for dpi in "${dpis[@]}"; do
  set_wine_dpi "$dpi" "$work/xvfb.log"
  for shown in "${windows[@]}"; do
    IFS='|' read -r program caption picture <<< "$shown"
    rm -rf "$work/examples" && cp -r "$root/examples" "$work/examples"
    (cd "$work/examples" && wine "$build/bin/$program" > /dev/null 2>&1) &
    running=$!
    wine "$driver" wait "$caption" 60
    sleep 2  # until every control has painted
    read -r left top width height _ <<< "$(wine "$driver" outer "$caption" | tr -d '\r')"
    xwd -root -silent | convert xwd:- -crop "${width}x${height}+${left}+${top}" +repage \
      "$work/$picture-$dpi.png"
    wine "$driver" close "$caption"
    wait "$running"
  done
done
set_wine_dpi 96 "$work/xvfb.log"
for shown in "${windows[@]}"; do
  IFS='|' read -r _ _ picture <<< "$shown"
  cp "$work/$picture-96.png" "$root/docs/$picture.png"
  pictures=()
  for dpi in "${dpis[@]}"; do pictures+=("$work/$picture-$dpi.png"); done
  # Bottoms aligned, 16 pixels apart, on white.
  convert "${pictures[@]}" -bordercolor white -border 8x0 -background white -gravity south \
    +append +repage "$root/docs/$picture-dpi.png"
  echo "docs/$picture.png docs/$picture-dpi.png"
done
