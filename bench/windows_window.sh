#!/usr/bin/env bash
# Tallyhall.exe under Wine on an Xvfb screen with the 100 MiB save file: the time from its start
# until Memo3 holds the whole file and the window answers, the peak resident memory of its process,
# and the same for the small example folder, which shows what Wine and the window take without a
# large file. Beside bench_window's figures for the Qt window on Linux (bench/README.md).
#
# Needs the cross-build (scripts/test-windows.sh makes build-windows/) and make_save_dir, which
# bench/run.sh builds into build-bench/ and uses to make bench/work/save-100mb.
#
#   bench/windows_window.sh [ROUNDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WINDOWS_BUILD_DIR:-$root/build-windows}"
make_save_dir="${MAKE_SAVE_DIR:-$root/build-bench/bin/make_save_dir}"
rounds="${1:-5}"
work="$root/bench/work"
driver="$build/bin/window_driver.exe"

export WINEPREFIX="$build/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8
scratch="$(mktemp -d)"
source "$root/tests/windows/wine_screen.sh"
trap 'stop_wine_screen; rm -rf "$scratch"' EXIT

mkdir -p "$work"
if [ ! -f "$work/save-100mb/.made" ]; then
  "$make_save_dir" "$work/save-100mb" 100 1
  echo "size 100 seed 1" > "$work/save-100mb/.made"
fi
# The window's folder: the same files, the automatic switch off.
rm -rf "$scratch/large" && mkdir "$scratch/large"
for file in "$work/save-100mb"/*; do ln -s "$file" "$scratch/large/$(basename "$file")"; done
rm "$scratch/large/setup.txt"
sed '4s/.*/1\r/' "$work/save-100mb/setup.txt" > "$scratch/large/setup.txt"
cp -r "$root/examples" "$scratch/small"

start_wine_screen "$scratch/xvfb.log"
drive() { wine "$driver" "$@" | tr -d '\r'; }

now() { date +%s%N; }

# One start: milliseconds until Memo3 shows every line of the file (the window then answers, since
# the driver's question waits for it), and the process's peak resident memory in KiB.
measure() {
  local folder="$1" lines
  lines="$(wc -l < "$(sed -n 2p "$folder/setup.txt" | tr -d '\r' | sed "s|^|$folder/|")")"
  lines=$((lines + 1))  # the empty line after the final break
  local begun
  begun="$(now)"
  (cd "$folder" && exec wine "$build/bin/Tallyhall.exe" > /dev/null 2>&1) &
  local program=$!
  drive wait "Zaz e3.0" 120
  until [ "$(drive lines "Zaz e3.0" 13)" = "$lines" ]; do sleep 0.01; done
  local shown
  shown="$(now)"
  local peak
  peak="$(awk '/^VmHWM/ { print $2 }' "/proc/$program/status")"
  drive close "Zaz e3.0"
  wait "$program"
  echo "$(((shown - begun) / 1000000)) $peak"
}

report() {
  local name="$1" folder="$2"
  local times=() peaks=()
  for _ in $(seq "$rounds"); do
    read -r time peak <<< "$(measure "$folder")"
    times+=("$time")
    peaks+=("$peak")
  done
  local median best peak
  median="$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")"
  best="$(printf '%s\n' "${times[@]}" | sort -n | head -1)"
  peak="$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)"
  last_median="$median"
  LC_ALL=C printf '%-34s on screen in %5d ms (median of %d, best %d ms), peak memory %6.1f MiB\n' \
    "$name" "$median" "$rounds" "$best" "$(LC_ALL=C awk -v kib="$peak" 'BEGIN { print kib / 1024 }')"
}

echo "Tallyhall.exe under $(wine --version), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
report "examples/ (a few KiB)" "$scratch/small"
small_median="$last_median"
report "save-100mb ($(du -Lh "$scratch/large/spherechars.scp" | cut -f1))" "$scratch/large"
# What the window does with the save, without Wine's own start: the figure to hold beside the Qt
# window's whole start (bench_window).
echo "the save's share (medians, large - small): $((last_median - small_median)) ms"
