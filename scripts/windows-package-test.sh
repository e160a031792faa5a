#!/usr/bin/env bash
# Checks what scripts/build-windows-packages.sh made, as a Windows operator meets it: the programs
# stripped and carrying their icon and version; the zip holding exactly the installed files; and,
# in a fresh Wine set up as an English Windows (code page 1252), a silent install with a Cyrillic
# ranking folder and the schedule on, a ranking by the installed program there, and a silent
# uninstall.
#
# Wine's schtasks registers a task without its action and trigger, and Wine runs no scheduled
# task: a stub (tests/windows/schtasks_stub.cpp) stands in for schtasks.exe and records what the
# installer asks, which is checked here. Whether Windows' Task Scheduler takes that definition and
# runs it every ten minutes as the account cannot be checked under Wine.
#
# Usage: windows-package-test.sh [LINUX_TALLYHALL_RUN]   (default: build/bin/tallyhall-run)
# The cross-build is build-windows/ or $WINDOWS_BUILD_DIR, with its packages made.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WINDOWS_BUILD_DIR:-$root/build-windows}"
linux_run="${1:-$root/build/bin/tallyhall-run}"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
stage="$build/stage/Tallyhall-$version"
setup="$build/packages/Tallyhall-$version-setup.exe"
archive="$build/packages/Tallyhall-$version-win64.zip"
work="$(cd "$(mktemp -d)" && pwd -P)"

source "$root/tests/support/checks.sh"

# What Windows shows of a program: no debug data, an icon, and the release in its version resource
# (UTF-16, read here without its zero bytes).
mark
for program in "$stage"/*.exe "$setup"; do
  name="${program##*/}"
  if x86_64-w64-mingw32-objdump -h "$program" | grep -q '\.debug'; then
    fail "$name carries debug data"
  fi
  wrestool -l "$program" | grep -q 'type=group_icon' || fail "$name has no icon"
  resource="$(wrestool -x --raw --type=version "$program" | tr -d '\0')"
  [[ "$resource" == *ProductVersion"$version"* && "$resource" == *ProductNameTallyhall* ]] \
    || fail "$name has no version resource naming Tallyhall $version"
done
pass_since_mark "the programs and the installer are stripped, with an icon and version $version"

mark
unzip -q "$archive" -d "$work/zip"
diff -r "$build/stage" "$work/zip" > /dev/null || fail "the zip does not hold exactly the staged files"
pass_since_mark "the zip holds Tallyhall-$version/ with the programs, the read-me and the example"

# The read-me as Notepad shows it on any Windows: UTF-8 with a byte order mark, CR LF breaks, the
# Russian one in Cyrillic.
mark
for language in en ru; do
  readme="$stage/README-$language.txt"
  [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] \
    || fail "README-$language.txt has no byte order mark"
  iconv -f UTF-8 -t UTF-8 "$readme" > /dev/null 2>&1 || fail "README-$language.txt is no UTF-8"
  [ "$(grep -c $'\r$' "$readme")" = "$(wc -l < "$readme")" ] \
    || fail "README-$language.txt has line breaks without CR"
  grep -q -- '-C "%~dp0"' "$readme" || fail "README-$language.txt tells no .bat call"
  grep -q '_?=' "$readme" || fail "README-$language.txt tells not how to wait for the uninstall"
done
grep -q 'Папка рейтинга' "$stage/README-ru.txt" || fail "README-ru.txt is not in Russian"
[ ! -e "$stage/README.txt" ] || fail "the developers' README is still packed"
pass_since_mark "the read-me in English and Russian is UTF-8 with a byte order mark and CR LF"

# A Wine of its own, as a fresh English Windows, with the stub in the place of schtasks.exe.
export WINEPREFIX="$work/wine" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;schtasks.exe=n"
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2> /dev/null || true; rm -rf "$work"' EXIT
wineboot -i > "$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
wineserver -w
cp "$build/bin/schtasks_stub.exe" "$WINEPREFIX/drive_c/windows/system32/schtasks.exe"
TALLY_SCHTASKS_LOG="$(winepath -w "$work/schtasks.log")"
export TALLY_SCHTASKS_LOG
drive_c="$WINEPREFIX/drive_c"
# Everything but Wine's own system folder, which it changes as it likes.
files_of_drive_c() { (cd "$drive_c" && find . -path ./windows -prune -o -print | LC_ALL=C sort); }
files_of_drive_c > "$work/before"

programs='C:\Tallyhall'
ranking='C:\Шард\рейтинг'
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tallyhall"
if ! wine "$setup" /S "/RANKING=$ranking" /SCHEDULE=ranker "/D=$programs" > "$work/setup.log" 2>&1; then
  cat "$work/setup.log" >&2
  fail "the silent install failed"
fi

mark
for file in tallyhall-run.exe README-en.txt README-ru.txt; do
  cmp -s "$stage/$file" "$drive_c/Tallyhall/$file" || fail "installed $file is not the staged one"
done
diff -r "$stage/examples" "$drive_c/Tallyhall/examples" > /dev/null \
  || fail "the installed examples are not the staged ones"
[ -f "$drive_c/Tallyhall/uninstall.exe" ] || fail "no uninstaller"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallyhall' \
  /v QuietUninstallString 2> /dev/null | grep -q 'uninstall.exe" /S' \
  || fail "no entry in the list of installed programs"
pass_since_mark "the programs, the read-me, the example and the uninstaller are in $programs"

# A shortcut holds its target and working folder in UTF-16.
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -d ' \n'; }
holds_utf16() { od -An -tx1 "$1" | tr -d ' \n' | grep -q "$(utf16 "$2")"; }
mark
for shortcut in "Ranking folder" "Read me" "Uninstall Tallyhall"; do
  [ -f "$start_menu/$shortcut.lnk" ] || fail "no shortcut $shortcut in the Start menu"
done
for window in Tallyhall Tallyset; do
  if [ -f "$stage/$window.exe" ]; then
    holds_utf16 "$start_menu/$window.lnk" "$ranking" || fail "$window does not start in $ranking"
  elif [ -e "$start_menu/$window.lnk" ]; then
    fail "a shortcut to $window, which this build has not made"
  fi
done
holds_utf16 "$start_menu/Ranking folder.lnk" "$ranking" || fail "the shortcut does not open $ranking"
holds_utf16 "$start_menu/Read me.lnk" 'README-en.txt' || fail "\"Read me\" opens no English read-me"
pass_since_mark "the Start menu holds the shortcuts (the windows' ones once the build makes them)"

ranking_folder="$drive_c/Шард/рейтинг"
mark
diff -r --exclude=output "$root/examples" "$ranking_folder" > /dev/null \
  || fail "the ranking folder does not hold the example"
[ -d "$ranking_folder/output" ] || fail "the ranking folder has no output folder"
pass_since_mark "the empty ranking folder $ranking got the example"

# The installed program ranks there as the Linux program ranks the example, page for page and
# name for name (English settings: the decimal point).
mark
cp -r "$root/examples" "$work/linux"
rm -rf "$work/linux/output" && mkdir "$work/linux/output"
"$linux_run" -C "$work/linux"
if ! wine "$programs\\tallyhall-run.exe" -C "$ranking" < /dev/null > "$work/run.log" 2>&1; then
  cat "$work/run.log" >&2
  fail "the installed tallyhall-run.exe failed in $ranking"
fi
"$root/scripts/same-pages.sh" "$work/linux/output" "$ranking_folder/output" > /dev/null \
  || fail "the installed program ranks the example otherwise than the Linux program"
pass_since_mark "the installed tallyhall-run.exe ranks the example in $ranking as on Linux"

# The batch file of the read-me, put into the Cyrillic ranking folder on this English Windows: it
# names its folder with %~dp0 and ranks there.
mark
rm -rf "$ranking_folder/output" && mkdir "$ranking_folder/output"
tr -d '\r' < "$stage/README-en.txt" | sed -n '/^  @echo off/,/^  if errorlevel/{s/^  //;s/$/\r/;p}' \
  | sed 's/C:\\Program Files\\Tallyhall/C:\\Tallyhall/g' > "$ranking_folder/rank.bat"
[ "$(wc -l < "$ranking_folder/rank.bat")" = 3 ] || fail "no batch file in the read-me"
(cd "$work" && wine cmd /c "$ranking\\rank.bat" < /dev/null > "$work/bat.log" 2>&1) \
  || fail "the read-me's batch file failed: $(head -3 "$work/bat.log")"
"$root/scripts/same-pages.sh" "$work/linux/output" "$ranking_folder/output" > /dev/null \
  || fail "the read-me's batch file does not rank its folder"
rm "$ranking_folder/rank.bat"
pass_since_mark "the read-me's batch file ranks its own Cyrillic folder through -C \"%~dp0\""

# What the installer asked of the Task Scheduler: one definition, taken from a file, replacing
# any task of that name.
mark
create="$(sed -n 1p "$work/schtasks.log" | tr -d '\r')"
[[ "$create" =~ ^\"C:\\windows\\system32\\schtasks\.exe\"\ /Create\ /F\ /TN\ \"Tallyhall\ ranking\"\ /XML\ \"[^\"]+\\task\.xml\"$ ]] \
  || fail "schtasks was called as [$create]"
python3 - "$work/schtasks.log.xml" "$programs\\tallyhall-run.exe" "$ranking" << 'EOF' || fail "the task's definition is wrong"
import sys
import xml.etree.ElementTree as ElementTree

definition, program, folder = sys.argv[1:]
space = {"t": "http://schemas.microsoft.com/windows/2004/02/mit/task"}
task = ElementTree.parse(definition).getroot()
expected = {
    "t:Actions/t:Exec/t:Command": f'"{program}"',
    "t:Actions/t:Exec/t:Arguments": f'-C "{folder}"',
    "t:Triggers/t:TimeTrigger/t:Repetition/t:Interval": "PT10M",
    "t:Principals/t:Principal/t:UserId": "ranker",
    "t:Principals/t:Principal/t:LogonType": "S4U",
    "t:Settings/t:MultipleInstancesPolicy": "IgnoreNew",
}
wrong = [f"{path}: {task.findtext(path, namespaces=space)!r}, not {value!r}"
         for path, value in expected.items() if task.findtext(path, namespaces=space) != value]
if wrong:
    sys.exit("\n".join(wrong))
EOF
pass_since_mark "the task runs tallyhall-run.exe -C \"$ranking\" every 10 minutes as ranker (recorded, not run)"

# The silent uninstall that waits, as the read-me tells it: a copy run from another folder with
# the programs' folder named by _?=. (Run alone, uninstall.exe /S hands over to a copy of itself
# and returns before the files are gone.) When the batch file returns, the programs are gone.
mark
tr -d '\r' < "$stage/README-en.txt" | sed -n '/^  copy .*uninstall.exe/,/^  del /{s/^  //;s/$/\r/;p}' \
  | sed 's/C:\\Program Files\\Tallyhall/C:\\Tallyhall/g' > "$drive_c/uninstall-and-wait.bat"
[ "$(wc -l < "$drive_c/uninstall-and-wait.bat")" = 3 ] || fail "no uninstall recipe in the read-me"
wine cmd /c 'C:\uninstall-and-wait.bat' > "$work/uninstall.log" 2>&1 || fail "the silent uninstall failed"
[ ! -e "$drive_c/Tallyhall" ] || fail "the uninstall recipe returned before the programs were gone"
rm "$drive_c/uninstall-and-wait.bat"
wineserver -w
delete="$(sed -n 2p "$work/schtasks.log" | tr -d '\r')"
[ "$delete" = '"C:\windows\system32\schtasks.exe" /Delete /F /TN "Tallyhall ranking"' ] \
  || fail "the task was not removed: schtasks was called as [$delete]"
if wine reg query 'HKLM\Software\Tallyhall' > /dev/null 2>&1 ||
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallyhall' > /dev/null 2>&1; then
  fail "the uninstaller left its registry keys"
fi
files_of_drive_c > "$work/after"
# What the uninstall leaves beyond a fresh Wine: the ranking folder with the pages, and the folder
# in which the uninstaller's copy of itself ran, which Windows removes at its next start.
left="$(LC_ALL=C comm -13 "$work/before" "$work/after" \
  | grep -v -e '^\./Шард\(/\|$\)' -e '^\./users/[^/]*/Temp/~nsu[0-9]*\.tmp\(/\|$\)' || true)"
[ -z "$left" ] || fail "the uninstaller left: $left"
[ -f "$ranking_folder/setup.txt" ] && [ -f "$ranking_folder/output/TOP.html" ] \
  || fail "the uninstaller took from the ranking folder"
pass_since_mark "the silent uninstall removes programs, shortcuts, task and registry keys and leaves $ranking"

# On a Russian Windows the installer speaks Russian, and so do the Start menu's own entries; its
# uninstaller removes them as well.
mark
if ! LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 wine "$setup" /S '/RANKING=C:\рейтинг' "/D=$programs" \
  > "$work/setup-ru.log" 2>&1; then
  cat "$work/setup-ru.log" >&2
  fail "the silent install on a Russian Windows failed"
fi
for shortcut in "Папка рейтинга" "Прочтите" "Удалить Tallyhall"; do
  [ -f "$start_menu/$shortcut.lnk" ] || fail "no shortcut $shortcut in the Russian Start menu"
done
for shortcut in "Ranking folder" "Read me" "Uninstall Tallyhall"; do
  [ ! -e "$start_menu/$shortcut.lnk" ] || fail "the English shortcut $shortcut on a Russian Windows"
done
holds_utf16 "$start_menu/Прочтите.lnk" 'README-ru.txt' || fail "\"Прочтите\" opens no Russian read-me"
cp "$drive_c/Tallyhall/uninstall.exe" "$drive_c/tallyhall-uninstall.exe"
LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 wine 'C:\tallyhall-uninstall.exe' /S '_?=C:\Tallyhall' \
  > "$work/uninstall-ru.log" 2>&1 || fail "the silent uninstall on a Russian Windows failed"
wineserver -w
rm -f "$drive_c/tallyhall-uninstall.exe"
[ ! -e "$start_menu" ] || fail "the uninstaller left in the Start menu: $(ls "$start_menu")"
pass_since_mark "a Russian install names its Start-menu entries in Russian, and its uninstall removes them"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the Windows packages failed" >&2
  exit 1
fi
echo "Windows packages: all checks passed; the Task Scheduler itself was not exercised (see above)"
