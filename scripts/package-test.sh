#!/usr/bin/env bash
# Builds the Debian packages and checks them as an operator meets them: lintian, the packages'
# dependencies, their content unpacked into a scratch root (desktop entries, AppStream data,
# manual pages, systemd units, the schedule helper, the command lines of every program), and a
# ranking by the packaged programs on a copy of the packaged examples, page for page the same as
# the build tree's console program writes. Expects the plain build of scripts/test.sh in build/
# (or $BUILD_DIR) and the packages of scripts/install-test-deps.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
work="$(cd "$(mktemp -d)" && pwd -P)"
trap 'rm -rf "$work"' EXIT

source "$root/tests/support/checks.sh"
# Runs a checker, showing what it says only when it fails.
quietly() {
  if "$@" >"$work/checker" 2>&1; then return 0; fi
  cat "$work/checker" >&2
  return 1
}

# The programs are judged without a display, as on a server.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

# Runs a command in a directory, without a display.
in_dir() (
  cd "$1"
  shift
  exec "${no_display[@]}" "$@"
)

version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
cmake_version="$(sed -n 's/^project(Tallyhall VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
if [ "$version" = "$cmake_version" ]; then
  pass "debian/changelog and CMakeLists.txt both name release $version"
else
  fail "debian/changelog names release $version, CMakeLists.txt $cmake_version"
fi

echo "== Building the packages (log: build-deb/package-build.log)"
mkdir -p "$root/build-deb"
if ! "$root/scripts/build-packages.sh" >"$root/build-deb/package-build.log" 2>&1; then
  tail -n 60 "$root/build-deb/package-build.log" >&2
  echo "FAIL: the packages did not build" >&2
  exit 1
fi
arch="$(dpkg --print-architecture)"
gui_deb="$root/build-deb/tallyhall_${version}_${arch}.deb"
run_deb="$root/build-deb/tallyhall-run_${version}_${arch}.deb"

echo "== lintian"
# No error and no warning; a warning that cannot be fixed is overridden in debian/ with its
# reason beside it.
if lintian --fail-on error,warning "$gui_deb" "$run_deb"; then
  pass "lintian"
else
  fail "lintian reports errors or warnings"
fi

echo "== Dependencies"
run_depends="$(dpkg-deb -f "$run_deb" Depends)"
# A server without a desktop installs the console program alone.
if grep -q -i -E 'qt|libx|libgl|libegl|libopengl|xcb|wayland|fontconfig|freetype|glib|dbus' \
  <<<"$run_depends"; then
  fail "tallyhall-run depends on a desktop library: $run_depends"
else
  pass "tallyhall-run depends on no desktop library ($run_depends)"
fi
gui_depends="$(dpkg-deb -f "$gui_deb" Depends)"
if grep -q 'libqt6widgets6' <<<"$gui_depends"; then
  pass "tallyhall depends on what dpkg-shlibdeps found ($gui_depends)"
else
  fail "tallyhall lacks its Qt dependencies: $gui_depends"
fi
# The windows' fixed layout is measured for the Liberation fonts.
if grep -q -E 'fonts-liberation' <<<"$gui_depends"; then
  pass "tallyhall depends on the fonts its layout is measured for"
else
  fail "tallyhall does not depend on the Liberation fonts: $gui_depends"
fi
# Installed disabled: no maintainer script enables or starts a unit.
mkdir "$work/control"
dpkg-deb -e "$run_deb" "$work/control"
if grep -q -s -E 'enable|start' "$work/control/postinst"; then
  fail "tallyhall-run's postinst enables or starts something"
else
  pass "the units are installed disabled"
fi

scratch="$work/root"
mkdir "$scratch"
dpkg-deb -x "$gui_deb" "$scratch"
dpkg-deb -x "$run_deb" "$scratch"
if readelf -d "$scratch/usr/bin/tallyhall-run" | grep -q -i -E 'NEEDED.*(Qt|libX|libGL|xcb)'; then
  fail "the packaged tallyhall-run links a desktop library"
else
  pass "the packaged tallyhall-run links no desktop library"
fi

echo "== Content"
docs=usr/share/doc/tallyhall-run
expected_files=(
  usr/bin/Tallyhall usr/bin/Tallyset usr/bin/tallyhall-run usr/sbin/tallyhall-schedule
  usr/share/man/man1/Tallyhall.1.gz usr/share/man/man1/Tallyset.1.gz
  usr/share/man/man1/tallyhall-run.1.gz usr/share/man/man8/tallyhall-schedule.8.gz
  usr/share/man/man5/tallyhall-settings.5.gz usr/libexec/tallyhall-run/tallyhall-run-report
  usr/share/applications/org.tallyhall.Tallyhall.desktop
  usr/share/applications/org.tallyhall.Tallyset.desktop
  usr/share/metainfo/org.tallyhall.Tallyhall.metainfo.xml
  usr/share/metainfo/org.tallyhall.Tallyset.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/org.tallyhall.Tallyhall.svg
  usr/share/icons/hicolor/scalable/apps/org.tallyhall.Tallyset.svg
  usr/share/icons/hicolor/48x48/apps/org.tallyhall.Tallyhall.png
  usr/share/icons/hicolor/48x48/apps/org.tallyhall.Tallyset.png
  lib/systemd/system/tallyhall-run@.service lib/systemd/system/tallyhall-run@.timer
  "$docs/examples/tallyhall-run.cron"
  usr/share/tallyhall/examples/setup.txt
)
mark
for file in "${expected_files[@]}"; do
  [ -e "$scratch/$file" ] || fail "missing from the packages: /$file"
done
pass_since_mark "the packages hold the programs, manuals, desktop entries, icons, metadata and units"
# The examples are the repository's, with an empty output folder and the cron recipe added.
# The pages an earlier ranking left in examples/output/ are no part of the examples.
if diff -r -x .gitignore -x tallyhall-run.cron -x output "$root/examples" "$scratch/$docs/examples" \
  >"$work/examples.diff" 2>&1 && [ -d "$scratch/$docs/examples/output" ] \
  && [ -z "$(ls -A "$scratch/$docs/examples/output")" ]; then
  pass "the packaged examples are the repository's, with an empty output folder"
else
  cat "$work/examples.diff" >&2
  fail "the packaged examples differ from examples/ (output/ must be there and empty)"
fi
# The windows' first start copies their own copy, which must be the same.
if diff -r -x tallyhall-run.cron "$scratch/$docs/examples" "$scratch/usr/share/tallyhall/examples" >&2; then
  pass "the window programs' example is the same"
else
  fail "the window programs' example differs from tallyhall-run's"
fi

echo "== Desktop entries and AppStream data"
if quietly desktop-file-validate "$scratch"/usr/share/applications/*.desktop; then
  pass "desktop-file-validate"
else
  fail "desktop-file-validate"
fi
# validate-tree also matches each component to its desktop entry and icon.
if quietly appstreamcli validate --no-net "$scratch"/usr/share/metainfo/*.xml \
  && quietly appstreamcli validate-tree --no-net "$scratch"; then
  pass "appstreamcli validate"
else
  fail "appstreamcli validate"
fi

echo "== Manual pages"
mark
for program in "$scratch"/usr/bin/* "$scratch"/usr/sbin/*; do
  name="$(basename "$program")"
  compgen -G "$scratch/usr/share/man/man[18]/$name.[18].gz" >/dev/null \
    || fail "$name has no manual page"
done
# Rendered for a terminal with Cyrillic and for a plain ASCII one.
for page in "$scratch"/usr/share/man/man*/*.gz; do
  for locale in C.UTF-8 C; do
    warnings="$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "$(basename "$page") in $locale: $warnings"
  done
done
# A page names only the project's pages that its package holds, or one it depends on: the
# console package's none of the windows'.
for deb in "$gui_deb" "$run_deb"; do
  holds="$(dpkg-deb -c "$deb" | sed -n 's|.*/man/man[0-9]/\([^/]*\)\.\([0-9]\)\.gz$|\1(\2)|p')"
  [ "$deb" = "$run_deb" ] || holds+=$'\n'"$(dpkg-deb -c "$run_deb" | sed -n 's|.*/man/man[0-9]/\([^/]*\)\.\([0-9]\)\.gz$|\1(\2)|p')"
  for page in $(dpkg-deb -c "$deb" | sed -n 's|.* \./\(usr/share/man/man[0-9]/.*\.gz\)$|\1|p'); do
    for named in $(zcat "$scratch/$page" | sed -n 's/^\.BR \(Tally[a-z]*\|tallyhall[a-z\\-]*\) (\([0-9]\)).*/\1(\2)/p' | sed 's/\\-/-/g' | sort -u); do
      grep -q -x -F "$named" <<<"$holds" || fail "$(basename "$page") names $named, which its package lacks"
    done
  done
done
pass_since_mark "manual pages render without warnings and name only pages their package has"

echo "== systemd units"
# Verified in a root of their own: the system's units, the packaged ones, the packaged program
# and the shell (whose paths the service names) and the manual pages the units point to.
units="$work/units"
mkdir -p "$units/lib/systemd/system" "$units/usr/bin" "$units/bin" "$units/usr/libexec"
cp -a /lib/systemd/system/. "$units/lib/systemd/system/"
cp "$scratch"/lib/systemd/system/tallyhall-run@.* "$units/lib/systemd/system/"
cp "$scratch/usr/bin/tallyhall-run" "$units/usr/bin/"
cp -r "$scratch/usr/libexec/tallyhall-run" "$units/usr/libexec/"
cp /bin/sh "$units/bin/sh"
verify_units() {
  MANPATH="$scratch/usr/share/man" systemd-analyze verify --root="$units" "$@" 2>&1
}
instance="$(systemd-escape --path /srv/shard/ranking)"
report="$(verify_units "tallyhall-run@$instance.timer" "tallyhall-run@$instance.service")"
if [ -z "$report" ]; then
  pass "systemd-analyze verify accepts the timer and the service"
else
  fail "systemd-analyze verify: $report"
fi

# Every system call of a ranking must pass the service's filter, or the scheduled run would die
# of SIGSYS where nobody watches. The calls of a run on the examples, against the filter as the
# packaged unit states it.
syscalls_of() {  # a group like @system-service, expanded, or a call's own name
  case $1 in
    @*)
      systemd-analyze syscall-filter "$1" | tail -n +2 | sed -e 's/^ *//' -e '/^#/d' -e '/^$/d' \
        | while read -r entry; do syscalls_of "$entry"; done
      ;;
    *) echo "$1" ;;
  esac
}
if strace -f -o /dev/null true 2>/dev/null; then
  allowed_groups=()
  denied_groups=()
  # A leading "~" makes the whole list of its line a deny list.
  while read -r value; do
    case $value in
      ~*) read -r -a entries <<<"${value#\~}" && denied_groups+=("${entries[@]}") ;;
      *) read -r -a entries <<<"$value" && allowed_groups+=("${entries[@]}") ;;
    esac
  done < <(sed -n 's/^SystemCallFilter=//p' "$scratch/lib/systemd/system/tallyhall-run@.service")
  for group in "${allowed_groups[@]}"; do syscalls_of "$group"; done | sort -u >"$work/allowed"
  for group in "${denied_groups[@]}"; do syscalls_of "$group"; done | sort -u >"$work/denied"
  cp -r "$scratch/$docs/examples" "$work/traced"
  strace -f -qq -o "$work/trace" "$scratch/usr/bin/tallyhall-run" -C "$work/traced" || true
  sed -n 's/^[0-9]* *\([a-z0-9_]*\)(.*/\1/p' "$work/trace" | sort -u >"$work/made"
  refused="$( (comm -23 "$work/made" "$work/allowed"; comm -12 "$work/made" "$work/denied") | sort -u)"
  if [ -z "$refused" ] && [ -s "$work/made" ]; then
    pass "the service's system-call filter allows every call of a run ($(wc -l <"$work/made") calls)"
  else
    fail "the service's system-call filter refuses calls a run makes: $refused"
  fi
else
  echo "skipped: the system-call filter check (strace cannot trace here)"
fi

echo "== tallyhall-schedule"
schedule="$scratch/usr/sbin/tallyhall-schedule"
# Line 5 of setup.txt, relative to the working directory, and the directory the service must be
# able to write to. Without a trailing slash the last part starts the page names.
sites="$work/sites"
odd='odd dir "quoted" 100% \back'
# A working directory whose name the drop-in's line to run again must quote for the shell inside
# a unit's command line.
odd_work="work with \"blank\" \$HOME 100% \\it's"
# "рейтинг" in code page 1251, as Tallyset writes it; the folder's name is UTF-8.
rating_1251=$'\xf0\xe5\xe9\xf2\xe8\xed\xe3'
mkdir -p "$sites/work/output" "$sites/work/рейтинг" "$sites/www/top" "$sites/$odd" \
  "$sites/$odd_work"
mark
schedule_cases=(
  "output/|$sites/work/output"
  "$rating_1251/|$sites/work/рейтинг"
  "|$sites/work"
  "$sites/www/top/|$sites/www/top"
  "$sites/www/top|$sites/www"
  "../www/top/|$sites/www/top"
  "$sites/$odd/|$sites/$odd"
)
for case in "${schedule_cases[@]}"; do
  line="${case%%|*}"
  expected="${case#*|}"
  printf 'a\r\nb\r\nc\r\n0\r\n%s\r\nd\r\n' "$line" >"$sites/work/setup.txt"
  capture "$schedule" --print --user daemon "$sites/work"
  quoted="$(printf '%s' "$expected" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' -e 's/%/%%/g')"
  if [ "$status" -eq 0 ] && grep -q -x -F "ReadWritePaths=\"$quoted\"" <<<"$out" \
    && grep -q -x 'User=daemon' <<<"$out"; then
    :
  else
    fail "tallyhall-schedule for output line '$line': status $status, $out $err"
  fi
done
# Lines ending in LF alone read the same.
printf 'a\nb\nc\n0\noutput/\nd\n' >"$sites/work/setup.txt"
capture "$schedule" --print --user daemon "$sites/work"
grep -q -x -F "ReadWritePaths=\"$sites/work/output\"" <<<"$out" \
  || fail "tallyhall-schedule with LF line ends: status $status, $out $err"
# The drop-in of the oddest paths is still a valid unit setting.
printf 'a\r\nb\r\nc\r\n0\r\n%s\r\nd\r\n' "$sites/$odd/" >"$sites/$odd_work/setup.txt"
capture "$schedule" --print --user daemon "$sites/$odd_work"
instance="$(systemd-escape --path "$sites/$odd_work")"
mkdir -p "$units/etc/systemd/system/tallyhall-run@$instance.service.d"
printf '%s\n' "$out" >"$units/etc/systemd/system/tallyhall-run@$instance.service.d/50-tallyhall-schedule.conf"
report="$(verify_units "tallyhall-run@$instance.service")"
[ -z "$report" ] || fail "systemd-analyze verify of the drop-in: $report"
# Refusals, each with one line on standard error (and the commands of its fix) and status 1.
# No message names an empty path.
refuse() {
  capture "$schedule" "$@"
  if [ "$status" -ne 1 ] || [ "$(grep -c -v '^  ' "$work/stderr")" -ne 1 ] || [[ "$err" == *": " || "$err" == *": ;"* ]]; then
    fail "tallyhall-schedule $*: status $status, stderr $err"
  fi
}
printf 'a\r\nb\r\nc\r\n0\r\nmissing/\r\nd\r\n' >"$sites/work/setup.txt"
refuse --print --user root "$sites/$odd_work"
refuse --print --user no-such-user "$sites/$odd_work"
refuse --print --user daemon "$sites/work"  # its output directory does not exist
refuse --print --user daemon "$sites/www"   # no setup.txt
refuse --print --user daemon "$sites/nowhere"
# A line break, which no unit setting nor crontab line can hold.
mkdir -p "$sites/new"$'\n'"line/output"
printf 'a\r\nb\r\nc\r\n0\r\noutput/\r\nd\r\n' >"$sites/new"$'\n'"line/setup.txt"
refuse --print --user daemon "$sites/new"$'\n'"line"
# A line that is no code page 1251 text (0x98 has no character there), checked once, not passed.
mkdir -p "$sites/not-1251/output"
printf 'sphere\x98accu.scp\r\nb\r\nc\r\n0\r\noutput/\r\nd\r\n' >"$sites/not-1251/setup.txt"
refuse --check --user daemon "$sites/not-1251"
refuse --print --user daemon ""
pass_since_mark "tallyhall-schedule finds the output directory and refuses what it must"

# Run by a user but root, kept out of a folder or of setup.txt: one line that says to run it as
# root, never that the folder or the file is missing, and never a drop-in made up without it.
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  mark
  mkdir -p "$sites/closed/ranking" "$sites/unread"
  printf 'a\r\nb\r\nc\r\n0\r\noutput/\r\nd\r\n' | tee "$sites/closed/ranking/setup.txt" >"$sites/unread/setup.txt"
  chmod 700 "$sites/closed"
  chmod 600 "$sites/unread/setup.txt"
  chmod 711 "$sites" "$work"
  # option; folder
  for case in "--print;$sites/closed/ranking" "--check;$sites/closed/ranking" "--print;$sites/closed" \
    "--print;$sites/unread"; do
    IFS=';' read -r option folder <<<"$case"
    capture setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$schedule" "$option" --user daemon "$folder"
    if [ "$status" -ne 1 ] || [ "$(wc -l <"$work/stderr")" -ne 1 ] || [[ "$err" != *"nobody may not"*"; run this as root" ]]; then
      fail "tallyhall-schedule $option $folder as nobody: status $status, $out $err"
    fi
  done
  pass_since_mark "tallyhall-schedule run by another user kept out says to run it as root"
fi

# The decimal separator of the pages: the operator's locale, or the one asked for.
# locale of the operator; option; LC_NUMERIC of the drop-in
mark
printf 'a\r\nb\r\nc\r\n0\r\noutput/\r\nd\r\n' >"$sites/work/setup.txt"
for case in "C.UTF-8||C.UTF-8" "ru_RU.UTF-8||ru_RU.UTF-8" "ru_RU.UTF-8|--decimal=.|C.UTF-8" \
  "C.UTF-8|--decimal=,|ru_RU.UTF-8" "POSIX||C.UTF-8"; do
  IFS='|' read -r locale option expected <<<"$case"
  capture env -u LC_ALL -u LC_NUMERIC LANG="$locale" "$schedule" --print ${option:+"$option"} \
    --user daemon "$sites/work"
  grep -q -x -F "Environment=LC_NUMERIC=$expected" <<<"$out" \
    || fail "tallyhall-schedule under $locale $option: status $status, $out $err"
done
# No locale that writes the comma, nor the package that makes them, as on a minimal Debian: the
# commands that make one, to paste.
mkdir "$work/no-locales"
cat >"$work/no-locales/locale" <<'SH'
#!/bin/sh
echo 'decimal_point="."'
SH
printf '#!/bin/sh\nexit 1\n' >"$work/no-locales/dpkg-query"
chmod +x "$work/no-locales/locale" "$work/no-locales/dpkg-query"
capture env PATH="$work/no-locales:$PATH" "$schedule" --print --decimal , --user daemon "$sites/work"
grep -q -x -F "  apt install locales && sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)\$/\1/' /etc/locale.gen && locale-gen" \
  <<<"$err" && [ "$status" -eq 1 ] || fail "tallyhall-schedule without a comma locale: status $status, $err"
capture "$schedule" --print --decimal ';' --user daemon "$sites/work"
[ "$status" -eq 2 ] || fail "tallyhall-schedule --decimal ';': status $status, $err"
pass_since_mark "tallyhall-schedule writes the decimal separator of the operator's locale or of --decimal"

# Access as the kernel grants it, and the fix that works for the user alone: for each layout of
# the folders above the character save and of the save itself, the fix the check must print, its
# commands joined by " | " (none: no line). ACL entries name the user; nothing asks for a group
# to be joined or a file to be readable by everyone. nobody's own group is nogroup; daemon is a
# group it is not in; 4242 owns. The account saves, the save's folder and the output folder get
# tables of their own. A file system given last is what findmnt says the files lie on: one
# without POSIX ACLs gets the bits, the run's own group for the save and passage for a folder.
# home; saves; save; user; fix; file system
problem_of() {  # the text a problem line holds; prints it with its commands joined by " | "
  awk -v what="$1" 'index($0, what) { found = 1; printf "%s", $0; next }
    found && /^  / { sub(/^  /, ""); printf " | %s", $0; next } found { exit }' <<<"$err"
}
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 && id www-data >/dev/null 2>&1 \
  && command -v setfacl >/dev/null; then
  mark
  access_cases=(
    "750 4242:nogroup;750 4242:nogroup;640 4242:nogroup;nobody;"
    "750 4242:daemon;750 4242:daemon;640 4242:daemon;nobody;setfacl -m u:nobody:x HOME | setfacl -m u:nobody:x SAVES | setfacl -m u:nobody:r SAVE | setfacl -d -m u:nobody:r,g::r--,o::--- SAVES"
    # A member of the folder's group gets the group's bits, whatever the others' say.
    "701 4242:nogroup;755 0:0;644 0:0;nobody;setfacl -m u:nobody:x HOME"
    "700 4242:daemon;755 0:0;644 0:0;nobody;setfacl -m u:nobody:x HOME"
    "705 4242:daemon;750 4242:daemon;640 4242:daemon;nobody;setfacl -m u:nobody:x SAVES | setfacl -m u:nobody:r SAVE | setfacl -d -m u:nobody:r,g::r--,o::--- SAVES"
    "750 0:0;755 0:0;644 0:0;nobody;setfacl -m u:nobody:x HOME"
    "755 0:0;755 0:0;600 0:0;nobody;setfacl -m u:nobody:r SAVE | setfacl -d -m u:nobody:r,g::---,o::--- SAVES"
    "755 0:0;755 0:0;044 nobody:daemon;nobody;chmod u+r SAVE"
    # The web server's user is warned, and given the one file, never a group.
    "750 4242:daemon;750 4242:daemon;640 4242:daemon;www-data;setfacl -m u:www-data:x HOME | setfacl -m u:www-data:x SAVES | setfacl -m u:www-data:r SAVE | setfacl -d -m u:www-data:r,g::r--,o::--- SAVES"
    "750 0:0;755 0:0;600 0:0;nobody;chmod o+x HOME | chgrp nogroup SAVE && chmod g+r SAVE;nfs"
    "750 4242:daemon;750 4242:daemon;640 4242:daemon;www-data;run it as a user of its own instead: tallyhall-schedule --user tallyhall;cifs"
  )
  mkdir -p "$work/fs-stub"
  cat >"$work/fs-stub/findmnt" <<'SH'
#!/bin/sh
case " $* " in *" FSTYPE "*) echo "$TALLY_TEST_FSTYPE" ;; *) exec /usr/bin/findmnt "$@" ;; esac
SH
  chmod +x "$work/fs-stub/findmnt"
  chmod 711 "$work"
  # A ranking of its own for each case: its save under a home of the game's, its output folder
  # the user's.
  place_ranking() {  # place, user
    home="$1/home/sphere"
    mkdir -p "$home/saves" "$1/accounts"
    cp -r "$scratch/$docs/examples" "$1/ranking"
    mv "$1/ranking/spherechars.scp" "$home/saves/"
    mv "$1/ranking/sphereaccu.scp" "$1/accounts/"
    sed -i -e "1s|^.*\r\$|$1/accounts/sphereaccu.scp\r|" -e "2s|^.*\r\$|$home/saves/spherechars.scp\r|" \
      "$1/ranking/setup.txt"
    touch "$1/ranking/tallyhall-run.log"
    chown -R "$2:" "$1/ranking/output" "$1/ranking/tallyhall-run.log"
  }
  expand() {  # a fix of a table, with the paths of the case put in
    local fix="${1//HOME/$home}"
    fix="${fix//SAVES/$home/saves}"
    fix="${fix//SAVE/$home/saves/spherechars.scp}"
    fix="${fix//ACCOUNTS/$place/accounts}"
    fix="${fix//OUTPUT/$place/ranking/output}"
    fix="${fix//LINKED/$place/linked}"
    printf '%s' "$fix"
  }
  # The game saves as the folder's owner, to a new file renamed over the old one, with the umask
  # that gave the save its mode: the new file has no ACL entry but what the folder's default gives.
  save_by_renaming() {  # the saves folder
    local mode
    mode="$(stat -c %a "$1/spherechars.scp")"
    setpriv --reuid="$(stat -c %u "$1")" --regid="$(stat -c %g "$1")" --clear-groups -- sh -c \
      "cd '$1' && umask $(printf '%03o' $((0777 & ~0$mode))) && cat spherechars.scp >.new && mv .new spherechars.scp"
  }
  number=0
  for case in "${access_cases[@]}"; do
    IFS=';' read -r home_layout saves_layout save_layout user expected fs <<<"$case"
    number=$((number + 1))
    place="$work/access/$number"
    place_ranking "$place" "$user"
    stub=()
    [ -z "$fs" ] || stub=(env PATH="$work/fs-stub:$PATH" TALLY_TEST_FSTYPE="$fs")
    for layout in "$home_layout|$home" "$saves_layout|$home/saves" "$save_layout|$home/saves/spherechars.scp"; do
      read -r mode owner <<<"${layout%%|*}"
      chown "$owner" "${layout#*|}"
      chmod "$mode" "${layout#*|}"
    done
    expected="$(expand "$expected")"
    capture "${stub[@]}" "$schedule" --check --user "$user" --decimal . "$place/ranking"
    line="$(problem_of 'spherechars.scp (the character save')"
    if [ -z "$expected" ]; then
      [ -z "$line" ] || fail "access layout $number: expected no problem, got: $line"
    elif [[ "$expected" == "run it as"* ]]; then
      [[ "$line" == *"keeps no ACLs ($fs)"*"$expected"* ]] || fail "access layout $number ($case): got: $err"
      continue
    elif [[ "$line" != *"; fix, as root: | $expected" ]]; then
      fail "access layout $number ($case): got: $err"
    fi
    if [ "$user" = www-data ] && ! grep -q -F "warning: www-data is the web server's user" <<<"$err"; then
      fail "access layout $number: no warning for the web server's user: $err"
    fi
    # Only the run's own group, where no ACL can be set, is given the save.
    if grep -q -E 'adduser|chmod o\+r|sphereaccu' <<<"$err" \
      || { [ -z "$fs" ] && grep -q -F 'chmod g+r' <<<"$err"; }; then
      fail "access layout $number asks for a group, everyone's read or the account save: $err"
    fi
    # Following the fix, the same check passes, and the game's own save by renaming keeps it.
    if [ -n "$expected" ]; then
      while IFS= read -r command; do sh -c "$command"; done <<<"${expected// | /$'\n'}"
      # Without ACLs nothing keeps a save written anew open to the user.
      [ -n "$fs" ] || save_by_renaming "$home/saves"
      capture "${stub[@]}" "$schedule" --check --user "$user" --decimal . "$place/ranking"
      [ "$status" -eq 0 ] || fail "access layout $number: after the fixes and a save by renaming: $err"
    fi
  done
  # Named through a symbolic link in a closed folder, an open save is still out of reach: the run
  # enters the folders on the way to the link too.
  place="$work/access/link"
  place_ranking "$place" nobody
  chmod 644 "$home/saves/spherechars.scp"
  chown 4242:daemon "$home"
  chmod 750 "$home"
  mkdir "$place/open"
  mv "$home/saves/spherechars.scp" "$place/open/"
  ln -s "$place/open/spherechars.scp" "$home/saves/spherechars.scp"
  capture "$schedule" --check --user nobody --decimal . "$place/ranking"
  line="$(problem_of 'spherechars.scp (the character save')"
  if [[ "$line" != *"; fix, as root: | setfacl -m u:nobody:x $home" ]]; then
    fail "a save named through a link in a closed folder: got: $err"
  else
    setfacl -m u:nobody:x "$home"
    capture "$schedule" --check --user nobody --decimal . "$place/ranking"
    [ "$status" -eq 0 ] || fail "a save named through a link, after the fix: $err"
  fi
  # A default ACL that names the user but masks its read gives a save written anew nothing.
  place="$work/access/masked-default"
  place_ranking "$place" nobody
  chmod 600 "$home/saves/spherechars.scp"
  setfacl -m u:nobody:r "$home/saves/spherechars.scp"
  setfacl -n -d -m u::rwx,g::---,o::---,u:nobody:r,m::--- "$home/saves"
  capture "$schedule" --check --user nobody --decimal . "$place/ranking"
  if [[ "$err" != *"; fix, as root:"$'\n'"  setfacl -d -m u:nobody:r,g::---,o::--- $home/saves"* ]]; then
    fail "a default ACL whose mask takes the read: got: $err"
  else
    setfacl -d -m u:nobody:r,g::---,o::--- "$home/saves"
    save_by_renaming "$home/saves"
    capture "$schedule" --check --user nobody --decimal . "$place/ranking"
    [ "$status" -eq 0 ] || fail "a default ACL whose mask took the read, after the fix and a save by renaming: $err"
  fi
  pass_since_mark "tallyhall-schedule works out access as the kernel does and gives the user the save alone"

  # Who may read the account save, or a file of its folder named like it, and the fix: a line
  # for the reader named, none where nobody but the game reads it.
  # account; its backup; reader; fix
  mark
  account_cases=(
    "600 4242:daemon;;nobody;"
    "644 4242:daemon;;nobody;chmod o-r ACCOUNTS/sphereaccu.scp"
    "644 4242:daemon;;www-data;chmod o-r ACCOUNTS/sphereaccu.scp"
    "640 4242:nogroup;;nobody;chmod g-r ACCOUNTS/sphereaccu.scp"
    "600 4242:daemon acl;;nobody;setfacl -x u:nobody ACCOUNTS/sphereaccu.scp"
    "600 4242:daemon;604 4242:daemon;nobody;chmod o-r ACCOUNTS/sphereaccu.scp.bak"
    "600 nobody:daemon;;nobody;chown 4242 ACCOUNTS/sphereaccu.scp"
    # The reader's own folder too: no command on the file alone can keep it out.
    "600 nobody:daemon folder;;nobody;!nobody owns both ACCOUNTS/sphereaccu.scp and its folder, so no change of the file's rights keeps it out"
    # Named through a symbolic link: the file it leads to.
    "644 4242:daemon link;;nobody;chmod o-r LINKED/sphereaccu.scp"
  )
  for case in "${account_cases[@]}"; do
    IFS=';' read -r account_layout backup_layout reader expected <<<"$case"
    number=$((number + 1))
    place="$work/access/$number"
    place_ranking "$place" nobody
    chown 4242 "$place/accounts"
    read -r mode owner given <<<"$account_layout"
    chown "$owner" "$place/accounts/sphereaccu.scp"
    chmod "$mode" "$place/accounts/sphereaccu.scp"
    [ "$given" != acl ] || setfacl -m u:nobody:r "$place/accounts/sphereaccu.scp"
    [ "$given" != folder ] || chown "$owner" "$place/accounts"
    if [ "$given" = link ]; then
      mkdir "$place/linked"
      mv "$place/accounts/sphereaccu.scp" "$place/linked/"
      ln -s "$place/linked/sphereaccu.scp" "$place/accounts/sphereaccu.scp"
    fi
    if [ -n "$backup_layout" ]; then
      read -r mode owner <<<"$backup_layout"
      cp "$place/accounts/sphereaccu.scp" "$place/accounts/sphereaccu.scp.bak"
      chown "$owner" "$place/accounts/sphereaccu.scp.bak"
      chmod "$mode" "$place/accounts/sphereaccu.scp.bak"
    fi
    expected="$(expand "$expected")"
    capture "$schedule" --check --user nobody --decimal . "$place/ranking"
    line="$(problem_of " can read $place/")"
    if [ -z "$expected" ]; then
      [ -z "$line" ] && [ "$status" -eq 0 ] || fail "account save $case: expected no problem, got: $err"
    elif [[ "$expected" == '!'* ]]; then
      [ "$status" -eq 1 ] && [[ "$line" == *"players' passwords; ${expected#!}"* ]] \
        || fail "account save $case: status $status, got: $err"
    elif [ "$status" -ne 1 ] || [[ "$line" != *"players' passwords; fix, as root: | $expected" ]] \
      || [[ "$line" != *"$reader"*" can read "* ]]; then
      fail "account save $case: status $status, got: $err"
    fi
  done
  pass_since_mark "tallyhall-schedule refuses an account save that the run's or the web server's user can read"

  # The output folder: the user's to write and to enter; never given to the web server's user,
  # nor, with all it holds, to the run's user where the account save lies in it. The fixes
  # pasted round after round reach a passing check without opening the account save.
  # mode; owner; user; fix; the account save and a page of root's in the folder
  mark
  output_cases=(
    "755;nobody;nobody;"
    # Writable but not enterable: a page can be neither made nor replaced.
    "200;nobody;nobody;chmod u+rwx OUTPUT"
    # Not readable: the run can neither lock the folder nor bring its list to the disk.
    "300;nobody;nobody;chmod u+rwx OUTPUT"
    "755;root;nobody;chown -R nobody: OUTPUT"
    "777;root;nobody;"
    "755;root;nobody;chown nobody: OUTPUT;inside"
  )
  for case in "${output_cases[@]}"; do
    IFS=';' read -r mode owner user expected inside <<<"$case"
    number=$((number + 1))
    place="$work/access/$number"
    place_ranking "$place" "$user"
    if [ -n "$inside" ]; then
      mv "$place/accounts/sphereaccu.scp" "$place/ranking/output/"
      sed -i "1s|^.*\r\$|output/sphereaccu.scp\r|" "$place/ranking/setup.txt"
      chown root: "$place/ranking/output/sphereaccu.scp"
      chmod 600 "$place/ranking/output/sphereaccu.scp"
      printf page >"$place/ranking/output/TOP.html"
    fi
    chown "$owner:" "$place/ranking/output"
    chmod "$mode" "$place/ranking/output"
    expected="$(expand "$expected")"
    capture "$schedule" --check --user "$user" --decimal . "$place/ranking"
    line="$(problem_of 'the output directory')"
    if [ -z "$expected" ]; then
      [ -z "$line" ] || fail "output folder $case: expected no problem, got: $err"
    elif [[ "$line" != *"; fix, as root: | $expected" ]]; then
      fail "output folder $case: got: $err"
    fi
    for _ in 1 2 3; do
      [ "$status" -ne 0 ] || break
      if [[ "$err" == *"players' passwords"* ]]; then
        fail "output folder $case: a fix opened the account save: $err"
        break
      fi
      awk '/; fix, as root:$/ { fix = 1; next } fix && /^  / { print substr($0, 3); next } { fix = 0 }' \
        <<<"$err" | while IFS= read -r command; do sh -c "$command"; done
      capture "$schedule" --check --user "$user" --decimal . "$place/ranking"
    done
    [ "$status" -eq 0 ] || fail "output folder $case: the pasted fixes did not reach a passing check: $err"
  done
  # The web server's user: told to take a user of its own, never handed the pages.
  place="$work/access/web-output"
  place_ranking "$place" root
  capture "$schedule" --check --user www-data --decimal . "$place/ranking"
  if grep -q -F 'chown -R www-data' <<<"$err" \
    || ! grep -q -F "run it as a user of its own instead: tallyhall-schedule --user tallyhall" <<<"$err"; then
    fail "the web server's user is handed the pages or not told of a user of its own: $err"
  fi
  pass_since_mark "tallyhall-schedule checks the output folder can be written and entered"
else
  echo "skipped: the access layouts (they need root, setfacl and the users nobody and www-data)"
fi

echo "== Command lines"
# program; option; status; first line of standard output; what the one line of standard error
# holds (none at all when empty)
command_cases=()
for program in Tallyhall Tallyset tallyhall-run tallyhall-schedule; do
  case $program in
    tallyhall-run) usage="$program [-C DIR] [--log] [--help] [--version]" ;;
    tallyhall-schedule)
      usage="$program [--user USER] [--decimal SEPARATOR] [--print | --check] DIR | --off DIR | --help | --version"
      ;;
    *) usage="$program [-C DIR] [--help] [--version]" ;;
  esac
  # --help's usage fits an 80-column terminal: the schedule's takes a line per form.
  help_usage="$usage"
  [ "$program" != tallyhall-schedule ] || help_usage="$program [OPTION]... DIR"
  command_cases+=(
    "$program;--help;0;Usage: $help_usage;"
    "$program;--version;0;$program $version;"
    "$program;--no-such-option;2;;$program: unknown option '--no-such-option'; usage: $usage"
  )
done
# In an empty directory: an option that read a settings file would complain on standard error.
mkdir "$work/empty"
mark
for case in "${command_cases[@]}"; do
  IFS=';' read -r program option expected_status expected_out expected_err <<<"$case"
  path="$(compgen -G "$scratch/usr/*bin/$program")"
  capture in_dir "$work/empty" "$path" "$option"
  if [ "$status" != "$expected_status" ] || [ "$(head -n 1 <<<"$out")" != "$expected_out" ] \
    || [ "$err" != "$expected_err" ]; then
    fail "$program $option: status $status, stdout '$out', stderr '$err'"
  fi
done
pass_since_mark "--help, --version and an unknown option"

echo "== Ranking with the packaged programs"
examples="$scratch/$docs/examples"
ranked=0
rank() {  # name, then the command to run in a fresh copy of the packaged examples
  local name="$1"
  shift
  cp -r "$examples" "$work/$name"
  capture in_dir "$work/$name" "$@"
}
rank packaged "$scratch/usr/bin/tallyhall-run"
if [ "$status" -eq 0 ] && [ -z "$out$err" ] && [ -f "$work/packaged/output/TOP.html" ]; then
  ranked=1
else
  fail "the packaged tallyhall-run on the examples: status $status, $out $err"
fi
if [ ! -x "$build/bin/tallyhall-run" ]; then
  fail "no build-tree tallyhall-run in $build/bin to compare with"
else
  # From elsewhere, with -C.
  cp -r "$examples" "$work/built"
  capture in_dir "$work/empty" "$build/bin/tallyhall-run" -C "$work/built"
  if [ "$status" -eq 0 ] && [ -z "$out$err" ] && [ "$ranked" -eq 1 ] \
    && "$root/scripts/same-pages.sh" "$work/packaged/output" "$work/built/output" >&2; then
    pass "the packaged tallyhall-run writes the pages of the build tree's ($(find "$work/built/output" -type f | wc -l) pages)"
  else
    fail "the pages of the packaged and the build tree's tallyhall-run differ (status $status, $out $err)"
  fi
fi
# The packaged window program without a display: the examples keep the automatic switch off...
rank window-off "$scratch/usr/bin/Tallyhall"
if [ "$status" -ne 2 ] || [ "$(wc -l <"$work/stderr")" -ne 1 ]; then
  fail "packaged Tallyhall with the switch off: status $status, stderr $err"
fi
# ...and, switched on, it ranks as the console program does.
cp -r "$examples" "$work/window-on"
sed -i '4s/^1\r$/0\r/' "$work/window-on/setup.txt"
capture in_dir "$work/window-on" "$scratch/usr/bin/Tallyhall"
if [ "$status" -eq 0 ] && [ -z "$out$err" ] && [ "$ranked" -eq 1 ] \
  && "$root/scripts/same-pages.sh" "$work/packaged/output" "$work/window-on/output" >&2; then
  pass "the packaged Tallyhall, unattended, writes the same pages"
else
  fail "the packaged Tallyhall, unattended: status $status, $out $err"
fi
# -C names the folder of both window programs; one that cannot be entered is one line, status 1.
cp -r "$work/window-on" "$work/window-elsewhere"
rm -r "$work/window-elsewhere/output" && mkdir "$work/window-elsewhere/output"
capture in_dir "$work/empty" "$scratch/usr/bin/Tallyhall" -C "$work/window-elsewhere"
if [ "$status" -eq 0 ] && [ -z "$out$err" ] \
  && "$root/scripts/same-pages.sh" "$work/packaged/output" "$work/window-elsewhere/output" >&2; then
  pass "the packaged Tallyhall -C DIR ranks DIR"
else
  fail "the packaged Tallyhall -C DIR: status $status, $out $err"
fi
mark
for program in Tallyhall Tallyset; do
  capture env QT_QPA_PLATFORM=xcb DISPLAY=:99 "$scratch/usr/bin/$program" -C "$work/missing"
  if [ "$status" -ne 1 ] || [ "$err" != "$program: cannot change to directory $work/missing: No such file or directory" ]; then
    fail "$program -C with a missing folder: status $status, stderr $err"
  fi
done
pass_since_mark "Tallyhall and Tallyset -C with a missing folder: one line, status 1"

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "All package checks passed."
