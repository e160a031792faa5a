#!/usr/bin/env bash
# Tallyhall.exe and Tallyset.exe under Wine on an Xvfb screen, each started in a copy of
# examples/: their places and title bars, the menu run and the automatic mode writing the pages
# tallyhall-run writes, the text area under the table of key and mouse cases, undo in a text area,
# the error and notice boxes, a failed scheduled run shown once, the first start where no
# setup.txt is, real key presses in Tallyset writing the four settings files as the Linux Tallyset
# does for the same keys, and both windows at 96, 120, 144 and 192 DPI.
#
# Usage: run.sh WINDOWS_BUILD_DIR LINUX_BIN_DIR
# Runs inside scripts/test-windows.sh, which sets up Wine (WINEPREFIX, the Russian locale).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "$1" && pwd)"
linux_bin="$(cd "$2" && pwd)"
driver="$build/bin/window_driver.exe"
work="$(mktemp -d)"

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok - $1"; }
fail() { failed=$((failed + 1)); echo "FAILED - $1" >&2; }

source "$here/wine_screen.sh"
cleanup() {
  stop_wine_screen
  rm -rf "$work"
}
trap cleanup EXIT
start_wine_screen "$work/xvfb.log"

drive() { wine "$driver" "$@" | tr -d '\r'; }

# "Top" > "configure" by the keyboard, as an operator picks it: F10 opens the menu bar.
run_from_menu() {
  xdotool mousemove 400 300
  xdotool key --delay 200 F10 Right Down Return
}

# A copy of examples/ with the automatic switch as given.
working_copy() {
  rm -rf "$work/$1"
  cp -r "$root/examples" "$work/$1"
  rm -rf "$work/$1/output" && mkdir "$work/$1/output"
  sed -i "4s/.*/$2\r/" "$work/$1/setup.txt"
}

# Starts a program of the Windows build in a folder; its exit status lands in NAME.status, and
# finish closes its window and waits for it.
start() {
  (cd "$work/$1" && { wine "$build/bin/$2" > "$work/$1.log" 2>&1; echo $? > "$work/$1.status"; }) &
  started=$!
}
finish() {
  drive close "$1"
  drive gone "$1" 30
  wait "$started"
}

# The controls the driver lists, checked against a table of described places.
check_places() {
  local caption="$1" table="$2" what="$3"
  drive controls "$caption" > "$work/controls"
  if awk -v table="$table" '
      BEGIN { while ((getline line < table) > 0) if (line !~ /^#/ && line != "") {
                split(line, f, " "); want[f[1]] = line } }
      { id = $1; if (id in want) { seen[id] = 1; split(want[id], f, " ");
          for (i = 2; i <= 5; i++) if (f[i] != "*" && f[i] != $(i + 2)) { print "control " id ": " $0; bad = 1 }
          if (f[6] != "" && ($4 + $6 < f[6] || $4 + $6 > f[6] + 3)) {
            print "control " id " ends at " $4 + $6; bad = 1 } } }
      END { for (id in want) if (!(id in seen)) { print "no control " id; bad = 1 }; exit bad }
    ' "$work/controls" > "$work/misplaced"; then
    pass "$what"
  else
    fail "$what: $(head -5 "$work/misplaced")"
  fi
}

expect_equal() {
  if [ "$1" = "$2" ]; then pass "$3"; else fail "$3: got '$1', expected '$2'"; fi
}

# The pages tallyhall-run writes for a copy of examples/, to compare with.
working_copy reference 1
LC_ALL=ru_RU.UTF-8 "$linux_bin/tallyhall-run" -C "$work/reference"

## The Windows text area: the table of key and mouse cases the Qt area meets too.
if timeout 300 wine "$build/bin/text_area_test.exe" < /dev/null > "$work/text_area_test.log" 2>&1; then
  pass "the Windows text area does what the table of key and mouse cases says"
else
  fail "the Windows text area: $(tr -d '\r' < "$work/text_area_test.log" | grep -E -A5 'Failure|FAILED' | head -30)"
fi

## Tallyhall: places, title bar, the menu run.
working_copy menu 1
start menu Tallyhall.exe
drive wait "Zaz e3.0" 60
expect_equal "$(drive outer "Zaz e3.0")" "194 114 540 370 minimize=1 maximize=0 sizable=0" \
  "Tallyhall opens at its place and size, minimises and never maximises"
check_places "Zaz e3.0" "$here/tallyhall_places.txt" "every control of Tallyhall lies at its place"
expect_equal "$(drive text "Zaz e3.0" 21)" "Файл настроек:" "Label1 shows its Russian caption"
run_from_menu
for _ in $(seq 600); do [ -f "$work/menu/output/TOP.html" ] && break; sleep 0.1; done
if [ "$(drive text "Zaz e3.0" 30)" = "100%" ] && "$root/scripts/same-pages.sh" "$work/reference/output" "$work/menu/output" > "$work/differences"; then
  pass "\"Top\" > \"configure\" writes the pages of tallyhall-run byte for byte"
else
  fail "the menu run writes other pages: $(head -5 "$work/differences")"
fi
expect_equal "$(drive text "Zaz e3.0" 30)" "100%" "the progress bar ends at 100%"
finish "Zaz e3.0"
expect_equal "$(cat "$work/menu.status")" 0 "Tallyhall ends with status 0 when closed"

## Tallyhall: a text area's keys: what Ctrl+A and Delete take from the save, Ctrl+Z gives back,
## and a run then ranks as before.
working_copy undo 1
start undo Tallyhall.exe
drive wait "Zaz e3.0" 60
loaded="$(drive text "Zaz e3.0" 13)"
drive focus "Zaz e3.0" 13
xdotool mousemove 400 300
xdotool key --delay 200 ctrl+a Delete
emptied="$(drive text "Zaz e3.0" 13)"
xdotool key --delay 200 ctrl+z
restored="$(drive text "Zaz e3.0" 13)"
if [ -n "$loaded" ] && [ -z "$emptied" ] && [ "$restored" = "$loaded" ]; then
  pass "Ctrl+A and Delete empty the save's area and Ctrl+Z gives back every byte"
else
  fail "undo in the save's area: ${#loaded} characters loaded, ${#emptied} after Delete, ${#restored} after Ctrl+Z"
fi
run_from_menu
for _ in $(seq 600); do [ -f "$work/undo/output/TOP.html" ] && break; sleep 0.1; done
sleep 1
if "$root/scripts/same-pages.sh" "$work/reference/output" "$work/undo/output" > "$work/differences"; then
  pass "a run after the undone deletion ranks as tallyhall-run does"
else
  fail "a run after the undone deletion writes other pages: $(head -5 "$work/differences")"
fi
finish "Zaz e3.0"

## Tallyhall: a bad skill value shows the error box.
working_copy bad 1
sed -i '0,/^Magery=/s/^Magery=.*/Magery=abc\r/' "$work/bad/spherechars.scp"
start bad Tallyhall.exe
drive wait "Zaz e3.0" 60
run_from_menu
expect_equal "$(drive box Tallyhall 30 | tr '\n' '|')" \
  "'abc' is not a valid integer value.|error|1 button|" \
  "a bad skill value shows the error box: its text and full stop, the error icon, one OK button"
finish "Zaz e3.0"

## Tallyhall: a message of our own shows in Russian: a save cut short before its [EOF] line.
working_copy incomplete 1
sed -i '/^\[EOF\]/d' "$work/incomplete/spherechars.scp"
start incomplete Tallyhall.exe
drive wait "Zaz e3.0" 60
run_from_menu
expect_equal "$(drive box Tallyhall 30 | tr '\n' '|')" \
  "Файл spherechars.scp неполон.|error|1 button|" \
  "a save without its [EOF] line shows the error box in Russian"
finish "Zaz e3.0"

## Tallyhall: the automatic mode ranks and exits by itself.
working_copy automatic 0
if (cd "$work/automatic" && timeout 300 wine "$build/bin/Tallyhall.exe" > "$work/automatic.log" 2>&1); then
  if "$root/scripts/same-pages.sh" "$work/reference/output" "$work/automatic/output" > "$work/differences"; then
    pass "the automatic mode ranks as tallyhall-run does and exits with status 0"
  else
    fail "the automatic mode writes other pages: $(head -5 "$work/differences")"
  fi
else
  fail "the automatic mode did not end with status 0"
fi

## Tallyhall: a scheduled run that failed (tallyhall-run --log, as the installer's task starts it)
## is shown once, in Russian, when the window next starts in its folder.
working_copy scheduled 1
rm "$work/scheduled/top.cfg"
(cd "$work/scheduled" && wine "$build/bin/tallyhall-run.exe" --log > /dev/null 2>&1) \
  && fail "tallyhall-run without top.cfg did not fail"
start scheduled Tallyhall.exe
shown="$(drive box Tallyhall 30 | tr '\n' '|')"
case "$shown" in
  "Запуск по расписанию не удался ("*"):\n\ntallyhall-run: Cannot open file top.cfg.\n  "*"tallyhall-run.log|warning|1 button|")
    pass "the window shows the failed scheduled run's lines in Russian, with a warning icon" ;;
  *) fail "the failed scheduled run's box: [$shown]" ;;
esac
finish "Zaz e3.0"
start scheduled Tallyhall.exe
drive wait "Zaz e3.0" 60
if drive box Tallyhall 5 > /dev/null 2>&1; then
  fail "the same failed scheduled run was shown again"
else
  pass "a failed scheduled run is shown once"
fi
finish "Zaz e3.0"
(cd "$work/scheduled" && wine "$build/bin/tallyhall-run.exe" --log > /dev/null 2>&1) || true
start scheduled Tallyhall.exe
if drive box Tallyhall 30 > /dev/null 2>&1; then
  pass "a later failure is shown in its turn"
else
  fail "a later failed scheduled run was not shown"
fi
finish "Zaz e3.0"

## Both windows started where no setup.txt is, as by a double click in the unpacked zip: they work
## in the user's own ranking folder under the local application data, made from the example.
local_data="$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' 2> /dev/null | tr -d '\r')" 2> /dev/null)"
user_folder="$local_data/Tallyhall"
rm -rf "$user_folder" "$work/unpacked"
mkdir -p "$work/unpacked"
cp "$build/bin/Tallyhall.exe" "$build/bin/Tallyset.exe" "$work/unpacked/"
cp -r "$root/examples" "$work/unpacked/examples"
(cd "$work/unpacked" && { wine ./Tallyhall.exe > "$work/first.log" 2>&1; echo $? > "$work/first.status"; }) &
started=$!
# Once, in Russian: which folder the start made, and where the pages go.
notice="$(drive box Tallyhall 60 | head -1)"
# (The driver doubles each backslash and writes a line break as \n.)
if [[ "$notice" == "Создана ваша папка рейтинга"*'\\AppData\\Local\\Tallyhall\n'*'\\Tallyhall\\output\\' ]]; then
  pass "the first start tells in Russian which folder it made from the example and where the pages go"
else
  fail "the first start's box: $notice"
fi
drive wait "Zaz e3.0" 60
first_path="$(sed -n 1p "$root/examples/setup.txt" | tr -d '\r' | iconv -f CP1251 -t UTF-8)"
if cmp -s "$user_folder/setup.txt" "$root/examples/setup.txt" \
  && [ "$(drive text "Zaz e3.0" 22)" = "$first_path" ] && [ ! -e "$work/unpacked/setup.txt" ]; then
  pass "Tallyhall started without setup.txt works in %LOCALAPPDATA%\\Tallyhall, made from the example"
else
  fail "Tallyhall's first start: Label2 shows '$(drive text "Zaz e3.0" 22)'; $(ls "$user_folder" 2>&1 | head -3)"
fi
finish "Zaz e3.0"
before="$(stat -c %y "$user_folder/top.cfg" 2>/dev/null || true)"
sleep 1
(cd "$work/unpacked" && { wine ./Tallyset.exe > "$work/first.log" 2>&1; echo $? > "$work/first.status"; }) &
started=$!
drive wait "Zodod Ovo v1" 60
drive command "Zodod Ovo v1" 2001
sleep 1
if [ "$(stat -c %y "$user_folder/top.cfg" 2>/dev/null)" != "$before" ] && [ ! -e "$work/unpacked/top.cfg" ]; then
  pass "Tallyset started without setup.txt writes top.cfg into the same folder"
else
  fail "Tallyset's first start did not write $user_folder/top.cfg"
fi
finish "Zodod Ovo v1"

## Tallyset: places, title bar, the notice box.
working_copy places 1
start places Tallyset.exe
drive wait "Zodod Ovo v1" 60
expect_equal "$(drive outer "Zodod Ovo v1" | cut -d' ' -f3-)" \
  "540 485 minimize=0 maximize=0 sizable=0" \
  "Tallyset has its size and neither minimises nor maximises"
check_places "Zodod Ovo v1" "$here/tallyset_places.txt" "every control of Tallyset lies at its place"
printf -- '-\r\n%.0s' $(seq 12) > "$work/places/top.cfg"
finish "Zodod Ovo v1"
start places Tallyset.exe
drive wait "Zodod Ovo v1" 60
drive command "Zodod Ovo v1" 2001
expect_equal "$(drive box Tallyset 30 | tr '\n' '|')" "Выберите сортировку|none|1 button|" \
  "\"Сформировать\" without a sort column shows the notice"
finish "Zodod Ovo v1"

## Tallyset: the same key presses on Linux and on Windows write the same four files.
# One xdotool a line, since Wine loses keys that many short-lived xdotools send one by one.
keys() {
  local tabs9 tabs52
  tabs9="$(printf 'Tab %.0s' $(seq 9))"
  tabs52="$(printf 'Tab %.0s' $(seq 52))"
  # STR off, DEX off, every skill off (Escape), Alchemy and AnimalLore on; then 52 stops on to
  # the sort field, where the second column is picked and Enter presses "Сформировать".
  # shellcheck disable=SC2086
  xdotool key --delay 80 space Tab space Escape $tabs9 space Tab Tab space $tabs52 Down Down Return
  # The ignore list opened, a name added on a line of its own, closed.
  xdotool key --delay 150 Tab Return Tab ctrl+End Return
  xdotool type --delay 80 "Zed"
  xdotool key --delay 150 shift+Tab Return
  # The paths opened, Edit1 and Edit4 typed over, closed.
  xdotool key --delay 150 Tab Return Tab
  xdotool type --delay 80 "new.scp"
  xdotool key --delay 80 Tab Tab Tab Tab
  xdotool type --delay 80 "0"
  xdotool key --delay 80 shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Return
  sleep 1
}
ignore_list="$(printf 'Juna\r\n\xC1\xEE\xF0\xE8\xF1')"  # a Cyrillic name, no final break
for side in linux windows; do
  working_copy "keys-$side" 1
  printf '%s' "$ignore_list" > "$work/keys-$side/ignore.txt"
done
if [ -x "$linux_bin/Tallyset" ]; then
  # Windows first, while the screen's focus still follows the pointer, as Wine's desktop wants it.
  start keys-windows Tallyset.exe
  drive wait "Zodod Ovo v1" 60
  sleep 1
  xdotool mousemove 400 300
  keys
  finish "Zodod Ovo v1"

  # The Linux window on the same screen, whatever platform the caller chose for Qt's tests.
  (cd "$work/keys-linux" && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$linux_bin/Tallyset" \
    > "$work/keys-linux.log" 2>&1) &
  linux_tallyset=$!
  window="$(timeout 60 xdotool search --sync --name "Zodod Ovo v1" | head -1 || true)"
  if [ -z "$window" ]; then
    fail "the Linux Tallyset showed no window: $(cat "$work/keys-linux.log")"
    echo "$passed passed, $failed failed"
    exit 1
  fi
  sleep 1
  xdotool windowfocus --sync "$window"
  keys
  kill "$linux_tallyset"
  wait "$linux_tallyset" 2> /dev/null || true

  for file in top.cfg skill.cfg ignore.txt setup.txt; do
    if cmp -s "$work/keys-linux/$file" "$root/examples/$file" && [ "$file" != ignore.txt ]; then
      fail "the keys left $file unchanged on Linux"
    elif cmp -s "$work/keys-linux/$file" "$work/keys-windows/$file"; then
      pass "the same keys write $file byte for byte as the Linux Tallyset"
    else
      fail "$file differs: $(od -c "$work/keys-windows/$file" | head -3)"
    fi
  done
else
  echo "skipped - the key presses in Tallyset: no Linux Tallyset at $linux_bin to compare with"
fi

## Both windows at 100, 125, 150 and 200 % (Wine's LogPixels): no control reaches out of the client
## area further than at 96 DPI (BitBtn4 does, as the layout wants), and each text area, Tallyset's
## ignore list too, shows as many lines as at 96 DPI. The pictures land in screenshots/ of the build. Near
## the end, since it restarts the screen.
dpis=(96 120 144 192)
shots="$build/screenshots"
mkdir -p "$shots"
export WINE_SCREEN_SIZE=1800x1400 WINE_DESKTOP_SIZE=1700x1300
working_copy dpi 1
# More ignored names than the ignore list has room for.
for n in $(seq 60); do printf 'Name%d\r\n' "$n"; done > "$work/dpi/ignore.txt"
# What one window shows at the screen's DPI: "lines ID N" for each text area, then "outside ID"
# for each control out of the client area.
shown_at_dpi() {
  local program="$1" caption="$2" picture="$3" left top width height area
  shift 3
  start dpi "$program"
  drive wait "$caption" 60
  [ "$program" = Tallyset.exe ] && drive command "$caption" 2004  # the ignore list, opened
  sleep 2  # until every control has painted
  for area in "$@"; do echo "lines $area $(drive visible "$caption" "$area")"; done
  drive outside "$caption" | sed 's/^/outside /'
  read -r left top width height _ <<< "$(drive outer "$caption")"
  echo "outer $width $height"
  xwd -root -silent | convert xwd:- -crop "${width}x${height}+${left}+${top}" +repage "$picture"
  finish "$caption" > /dev/null
}
# Every label and caption, measured in-process with the font it is drawn in, whole at this DPI.
labels_at_dpi() {
  working_copy labels 1
  if (cd "$work/labels" && timeout 120 wine "$build/bin/labels_test.exe" < /dev/null \
    > "$work/labels-$1.log" 2>&1); then
    pass "at $1 DPI every label and caption of both windows lies whole in its control"
  else
    fail "at $1 DPI: $(tr -d '\r' < "$work/labels-$1.log" | grep -E 'is cut|reaches out|Failure' \
      | head -8 | tr '\n' ' ')"
  fi
}
for dpi in "${dpis[@]}"; do
  set_wine_dpi "$dpi" "$work/xvfb.log"
  labels_at_dpi "$dpi"
  shown_at_dpi Tallyhall.exe "Zaz e3.0" "$shots/tallyhall-$dpi.png" 11 12 13 14 15 \
    > "$work/tallyhall-$dpi.shown"
  shown_at_dpi Tallyset.exe "Zodod Ovo v1" "$shots/tallyset-$dpi.png" 2200 \
    > "$work/tallyset-$dpi.shown"
done
set_wine_dpi 96 "$work/xvfb.log"
compare_shown() {
  local window="$1" dpi
  grep -q '^lines [0-9]* [1-9]' "$work/$window-96.shown" \
    || { fail "$window at 96 DPI: no text area shows a line"; return; }
  for dpi in "${dpis[@]:1}"; do
    # The outer size: the one at 96 DPI scaled, grown by at most a fifth where the system's frame
    # and bars or the captions take more.
    if awk -v dpi="$dpi" '
        NR == FNR { if ($1 == "lines") want[$2] = $3; else if ($1 == "outer") { w = $2; h = $3 }
                    else out96[$2] = 1; next }
        $1 == "lines" && $3 != want[$2] {
          print "area " $2 ": " $3 " lines, " want[$2] " at 96 DPI"; bad = 1 }
        $1 == "outside" && !($2 in out96) { print "control " $2 " out of the window"; bad = 1 }
        $1 == "outer" && ($2 < int(w * dpi / 96) || $3 < int(h * dpi / 96) ||
                          $2 > w * dpi / 96 * 1.2 || $3 > h * dpi / 96 * 1.2) {
          print "outer size " $2 " by " $3 ", " w " by " h " at 96 DPI"; bad = 1 }
        END { exit bad }' "$work/$window-96.shown" "$work/$window-$dpi.shown" > "$work/differences"
    then
      pass "$window at $dpi DPI: every text area shows its lines of 96 DPI, every control inside," \
        "the outer size scaled"
    else
      fail "$window at $dpi DPI: $(head -3 "$work/differences" | tr '\n' ' ')"
    fi
  done
}
compare_shown tallyhall
compare_shown tallyset

## The text areas' context menu on an English Windows (code page 1252): the same Russian one. Last,
## since Wine resets the user's regional settings when the locale changes.
if LC_ALL=C.UTF-8 LANG=C.UTF-8 timeout 300 wine "$build/bin/text_area_test.exe" \
    --gtest_filter='WindowsTextAreaMenu.*' < /dev/null > "$work/text_area_english.log" 2>&1; then
  pass "the text areas' context menu (Tallyhall's and Tallyset's ignore list) is the Russian one on an English Windows too"
else
  fail "the context menu on an English Windows: $(tr -d '\r' < "$work/text_area_english.log" | grep -E -A5 'Failure|FAILED' | head -30)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
