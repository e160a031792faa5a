#!/usr/bin/env bash
# The scheduled ranking for real: a minimal Debian 12 booted with systemd-nspawn, the package
# tallyhall-run installed in it, and tallyhall-schedule used as the README says. Checks that a run
# writes the pages as the package's own user and nowhere else, that the schedule is switched on
# only after a first run succeeded, that it refuses what the run could not read or write and that
# pasting the fixes it prints reaches a working schedule for a table of layouts of the game's
# files (a save under another user's home folder, reached through ACL entries and no group; a
# 640 account save of a group the run's user was made to join; an account save beside the save,
# or readable by all; a group without a name; a read-only bind mount, explained with nothing to
# paste), while neither the run's user nor the web server's can read the account save, and that
# the access survives the game saving by renaming; that a run by hand as root is refused with the
# command that runs the schedule, after which the timer's run succeeds; that scheduling again
# keeps the decimal separator unless told, and the pasted "run again" line keeps the options;
# that the status after a good run says so; that a missing comma locale is named with the
# commands that install it, that a
# character deleted from the save loses its page at the next completed run while the operator's
# own file stays and a failed run removes nothing, that --off clears even a folder that is gone,
# that removing the package stops every instance, and purging it removes the drop-ins, leaves
# nothing of the schedule active, says what the user still owns and where and lists the ACL
# entries to undo, whose printed commands remove the user without leaving a file unowned; and,
# without a running systemd, the same checks and the command that adds a crontab line that logs
# and does nothing once the program is gone.
#
# Usage: container_test.sh TALLYHALL_RUN_DEB
#   The container's image is bootstrapped once from Debian's archive (the one apt uses here) into
#   $TALLY_CONTAINER_CACHE (default build/container/), keyed by its package list, and booted with
#   an overlay that forgets every change, so that the cached image stays as bootstrapped.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
# capture() from here; this test keeps its own count of what passed, failed and was skipped.
source "$root/tests/support/checks.sh"
deb="$(realpath "${1:?usage: container_test.sh TALLYHALL_RUN_DEB}")"
cache="${TALLY_CONTAINER_CACHE:-$root/build/container}"

passed=0
failed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
check() {  # what, then a command that must succeed
  local what="$1"
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
  echo "timer: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
skip() {
  echo "timer: skipped: $*"
  echo "timer: 0 passed, 0 failed, 1 skipped"
  exit 0
}

[ "$(id -u)" -eq 0 ] || skip "booting a container needs root"
for tool in debootstrap systemd-nspawn nsenter; do
  command -v "$tool" >/dev/null || { echo "timer: $tool is missing; run scripts/install-test-deps.sh" >&2; exit 1; }
done

# The image: Debian 12 with systemd as init, the Russian locale for the decimal comma, and acl,
# which the package depends on (the container has no network to fetch it).
include=systemd,systemd-sysv,locales,acl
key="$(printf '%s\n' bookworm minbase "$include" ru_RU.UTF-8 | sha256sum | cut -c1-16)"
image="$cache/bookworm-$key"
if [ ! -f "$image/complete" ]; then
  rm -rf "$image"
  mkdir -p "$image"
  mirror="$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' \
    | awk '$2 == "bookworm" && $3 == "main" { print $1; exit }')"
  [ -n "$mirror" ] || { echo "timer: apt has no Debian 12 archive to bootstrap from" >&2; exit 1; }
  echo "timer: bootstrapping Debian 12 into $image (log: $image/bootstrap.log)"
  if ! debootstrap --variant=minbase --include="$include" bookworm "$image/root" "$mirror" \
    >"$image/bootstrap.log" 2>&1; then
    tail -n 20 "$image/bootstrap.log" >&2
    echo "timer: debootstrap failed" >&2
    exit 1
  fi
  sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' "$image/root/etc/locale.gen"
  chroot "$image/root" locale-gen >/dev/null
  echo tallyhall-test >"$image/root/etc/hostname"
  touch "$image/complete"
fi

work="$(mktemp -d)"
nspawn_pid=""
cleanup() {
  if [ -n "$nspawn_pid" ] && kill -0 "$nspawn_pid" 2>/dev/null; then
    kill "$nspawn_pid" 2>/dev/null || true
    wait "$nspawn_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/debs"
cp "$deb" "$work/debs/"

# Every change is made in a memory overlay, so the image stays as bootstrapped. Where PID 1 is
# not systemd (a container, as on CI) nspawn must not ask it for a scope of its own.
nspawn=(systemd-nspawn --quiet -D "$image/root" --volatile=overlay --register=no
  --private-network --bind-ro="$work/debs:/debs" -M tallyhall-test)
[ "$(ps -p 1 -o comm=)" = systemd ] || nspawn+=(--keep-unit)

# Whether the machine can start a container at all: privileges, cgroups, namespaces.
if ! "${nspawn[@]}" --pipe /bin/true >"$work/probe.log" 2>&1; then
  skip "systemd-nspawn cannot start a container here: $(grep -v '^$' "$work/probe.log" | head -n 1)"
fi

has_line() { [[ "$1" == *"$2"* ]]; }  # the text holds these lines, or this part of one
lines_of() { if [ -z "$1" ]; then echo 0; else printf '%s\n' "$1" | wc -l; fi; }

echo "== Without a running systemd"
# The fixes printed are followed, then the crontab line is run as cron would, as the user, before
# and after the package is removed.
capture "${nspawn[@]}" --pipe /bin/sh -c '
  dpkg -i /debs/*.deb >/dev/null 2>&1
  mkdir -p /srv/shard && cp -r /usr/share/doc/tallyhall-run/examples /srv/shard/ranking
  tallyhall-schedule /srv/shard/ranking 2>/tmp/first
  echo "first status $?"
  awk "/; fix, as root:\$/ { fix = 1; next } fix && /^  / { print substr(\$0, 3); next } { fix = 0 }" /tmp/first \
    | while IFS= read -r fix; do sh -c "$fix"; done
  tallyhall-schedule /srv/shard/ranking 2>/tmp/second
  echo "second status $?"
  # The printed command adds the line to the crontab; the image has no cron, so a stand-in
  # for crontab keeps what it is given.
  add=$(sed -n "s/^  \((crontab .*\)/\1/p" /tmp/second)
  sh -c "crontab() { case \"\$*\" in *\" -\") cat >/tmp/crontab ;; esac; }; $add"
  job=$(sed -n "s/^\*\/10 \* \* \* \* //p" /tmp/crontab)
  run_job() {
    setpriv --reuid=tallyhall --regid=tallyhall --init-groups -- sh -c "$job" >/tmp/job.out 2>&1
    echo "$1: status $?, $(wc -c </tmp/job.out) bytes"
  }
  run_job ranked
  echo "owner $(stat -c %U /srv/shard/ranking/output/TOP.html)"
  # A folder whose name holds what a shell or echo reads as special, its line added from sh.
  odd="/srv/back\\c it\$HOME\"s"
  cp -a /srv/shard/ranking "$odd" && rm "$odd/output/TOP.html"
  add=$(tallyhall-schedule "$odd" 2>&1 | sed -n "s/^  \((crontab .*\)/\1/p")
  sh -c "crontab() { case \"\$*\" in *\" -\") cat >/tmp/crontab ;; esac; }; $add"
  ranking_job=$job
  job=$(sed -n "s/^\*\/10 \* \* \* \* //p" /tmp/crontab)
  run_job "odd folder"
  echo "odd folder ranked: $(stat -c %U "$odd/output/TOP.html")"
  job=$ranking_job
  : > /srv/shard/ranking/spherechars.scp
  run_job failed
  echo "log: $(cat /srv/shard/ranking/tallyhall-run.log)"
  dpkg -r tallyhall-run >/dev/null 2>&1
  run_job removed
  cat /tmp/first /tmp/second >&2
  ls -d /etc/systemd/system/tallyhall-run@* 2>/dev/null'
# nspawn's own word on leaving the container is no line of the program's.
err="$(grep -v '^Attempted to remove disk file system' <<<"$err" || true)"
check "tallyhall-schedule checks as tallyhall and names the fixes, each on a line of its own" \
  eval 'has_line "$out" "first status 1" && has_line "$err" "tallyhall cannot write into /srv/shard/ranking/output, the output directory; fix, as root:
  chown -R tallyhall: /srv/shard/ranking/output"'
check "...its log's too" \
  has_line "$err" "tallyhall cannot write its log /srv/shard/ranking/tallyhall-run.log; fix, as root:
  touch /srv/shard/ranking/tallyhall-run.log && chown tallyhall: /srv/shard/ranking/tallyhall-run.log"
check "with the fixes made, a line and the command that adds the crontab line, and nothing under systemd's folder" \
  eval 'has_line "$out" "second status 1" && [ "$(grep -c "" <<<"$err")" -eq 7 ] && ! has_line "$out" /etc/systemd/system/'
check "...first the commands that install and start cron, which the image lacks" \
  has_line "$err" "add the line to its crontab, as root:
  apt install cron && service cron start
  (crontab -u tallyhall -l"
check "...to the user's crontab, a line that checks the program is there and logs" \
  has_line "$err" "  (crontab -u tallyhall -l 2>/dev/null; printf '%s\\n' '*/10 * * * * [ -x /usr/bin/tallyhall-run ] && LC_NUMERIC=C.UTF-8 /usr/bin/tallyhall-run -C /srv/shard/ranking >/srv/shard/ranking/tallyhall-run.log 2>&1') | crontab -u tallyhall -"
check "the crontab line ranks as tallyhall and prints nothing" \
  eval 'has_line "$out" "ranked: status 0, 0 bytes" && has_line "$out" "owner tallyhall"'
check "...a failed run's line is in the log" \
  has_line "$out" "log: tallyhall-run: spherechars.scp is incomplete."
check "...as does the line of a folder named with a backslash, a quote and a dollar, added from sh" \
  eval 'has_line "$out" "odd folder: status 0, 0 bytes" && has_line "$out" "odd folder ranked: tallyhall"'
check "...and with the program removed it does nothing and prints nothing" \
  has_line "$out" "removed: status 1, 0 bytes"

echo "== Booted"
"${nspawn[@]}" -b --console=passive >"$work/boot.log" 2>&1 &
nspawn_pid=$!
leader=""
for _ in $(seq 300); do
  leader="$(pgrep -P "$nspawn_pid" | head -n 1 || true)"
  [ -n "$leader" ] && [ "$(ps -p "$leader" -o comm= || true)" = systemd ] && break
  kill -0 "$nspawn_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$leader" ] || { cat "$work/boot.log" >&2; echo "timer: the container did not boot" >&2; exit 1; }
# A command in the container, as root there, with a plain environment; more variables may come
# before the command.
in_container() {
  nsenter -t "$leader" -a env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
}
in_sh() { in_container /bin/sh -c "$1"; }
# systemctl's --wait needs D-Bus, which the image lacks: asked again until start-up ends.
state=""
for _ in $(seq 600); do
  state="$(in_container systemctl is-system-running 2>/dev/null || true)"
  case $state in initializing | starting | "") sleep 0.1 ;; *) break ;; esac
done
case $state in
  running | degraded) pass "the container booted ($state)" ;;
  *) cat "$work/boot.log" >&2; fail "the container did not boot: $state"; finish ;;
esac
in_sh 'dpkg -i /debs/*.deb >/dev/null'

unit_of() { printf 'tallyhall-run@%s' "$(in_container systemd-escape --path "$1")"; }
enabled() { [ "$(in_container systemctl is-enabled "$(unit_of "$1").timer" 2>/dev/null)" = enabled ]; }
has_drop_in() { in_container test -e "/etc/systemd/system/$(unit_of "$1").service.d/50-tallyhall-schedule.conf"; }
failed_units() { in_container systemctl list-units --failed --plain --no-legend 'tallyhall-run@*'; }
owner_of() { in_container stat -c %U "$1"; }

echo "== The README's commands"
readme_block="$(awk '/^### A ranking every ten minutes/ { section = 1 } section && /^```sh$/ { inside = 1; next }
  inside && /^```$/ { exit } inside { print }' "$root/README.md")"
capture in_sh "set -e; $readme_block"
check "the README's schedule commands succeed on the first try ($err)" test "$status" -eq 0
ranking=/srv/shard/ranking
check "the timer of $ranking is enabled" enabled "$ranking"
check "...and waiting" test "$(in_container systemctl is-active "$(unit_of "$ranking").timer")" = active
next="$(in_container systemctl show -P NextElapseUSecRealtime "$(unit_of "$ranking").timer")"
until_next=$(($(date -d "${next:-never}" +%s 2>/dev/null || echo 0) - $(date +%s)))
check "...to fire within ten minutes (in $until_next s)" test "$until_next" -gt 0 -a "$until_next" -le 600
check "the first run wrote the pages as the package's user tallyhall" \
  test "$(owner_of "$ranking/output/TOP.html")" = tallyhall -a "$(owner_of "$ranking/output/Aldric.html")" = tallyhall
check "...readable by the web server's user" in_container setpriv --reuid=www-data --regid=www-data \
  --init-groups -- test -r "$ranking/output/Aldric.html"
check "...with the decimal point of the operator's C.UTF-8" in_sh "grep -q '<td>[0-9]*\.[0-9]</td>' $ranking/output/Aldric.html"

check "...which the status says after a good run" \
  eval 'status_text="$(in_container systemctl status --no-pager "$(unit_of "$ranking").service" 2>&1 || true)"; has_line "$status_text" "The ranking of $ranking is written." && ! has_line "$status_text" "This run failed"'
check "...and says how to rank now, on a line of its own" has_line "$out" "
  systemctl start $(unit_of "$ranking").service"

echo "== The decimal separator"
# Scheduled again, a folder keeps its separator, whatever the locale, unless --decimal says.
decimal_cases=(
  "ru_RU.UTF-8||."
  "ru_RU.UTF-8|--decimal ,|,"
  "C.UTF-8||,"
  "C.UTF-8|--decimal .|."
)
for case in "${decimal_cases[@]}"; do
  IFS='|' read -r locale option separator <<<"$case"
  capture in_container LANG="$locale" tallyhall-schedule $option "$ranking"
  in_container systemctl start "$(unit_of "$ranking").service"
  check "scheduled again under $locale ${option:-without --decimal}: the pages have '$separator' ($err)" \
    eval '[ "$status" -eq 0 ] && in_sh "grep -q \"<td>[0-9]*[$separator][0-9]</td>\" $ranking/output/Aldric.html"'
done
# No locale that writes the comma: the commands that make one, which must work as printed.
in_sh "mv /usr/lib/locale/locale-archive /root/locale-archive"
capture in_container tallyhall-schedule --decimal , "$ranking"
check "without a comma locale, the commands that make one (locales being installed)" \
  eval '[ "$status" -eq 1 ] && has_line "$err" "
  sed -i '"'"'s/^# *\\(ru_RU.UTF-8 UTF-8\\)\$/\\1/'"'"' /etc/locale.gen && locale-gen" && ! has_line "$err" "apt install"'
in_sh "$(sed -n 's/^  //p' <<<"$err")" >/dev/null
capture in_container tallyhall-schedule --decimal , "$ranking"
check "...which make it ($err)" test "$status" -eq 0

echo "== The sandbox, and running again"
# An output folder that tallyhall may write but the schedule never opened.
in_sh "mkdir /srv/elsewhere && chown tallyhall: /srv/elsewhere && sed -i '5s|^.*\r\$|/srv/elsewhere/\r|' $ranking/setup.txt"
capture in_container systemctl start "$(unit_of "$ranking").service"
check "a run cannot write outside its folders" test "$status" -ne 0 -a -z "$(in_container ls -A /srv/elsewhere)"
journal="$(in_container journalctl --quiet -o cat -u "$(unit_of "$ranking").service")"
check "...says so in the journal" has_line "$journal" "tallyhall-run: Cannot create file /srv/elsewhere/"
check "...with the command that finds the fix, with the options in force" \
  has_line "$journal" "as root, run: tallyhall-schedule --user tallyhall --decimal , $ranking"
# Pasted from a shell whose locale writes the point, it keeps the comma.
again="$(sed -n 's/.*; as root, run: //p' <<<"$journal" | tail -n 1)"
capture in_sh "$again"
check "the pasted line schedules again, and the run writes there ($err)" \
  test "$status" -eq 0 -a "$(owner_of /srv/elsewhere/TOP.html 2>/dev/null)" = tallyhall
check "...with the decimal comma still" in_sh "grep -q '<td>[0-9]*,[0-9]</td>' /srv/elsewhere/Aldric.html"
check "...and says how to run it again, on a line of its own" has_line "$out" "
  $again"

# The commands of every fix printed, one a line, as they are to be pasted.
fix_commands() { awk '/; fix, as root:$/ { fix = 1; next } fix && /^  / { print substr($0, 3); next } { fix = 0 }' <<<"$1"; }

echo "== Refusals, and their fixes"
refused=/srv/refused
in_sh "cp -r /usr/share/doc/tallyhall-run/examples $refused && chmod 600 $refused/spherechars.scp"
capture in_container tallyhall-schedule "$refused"
check "a folder the user cannot write and a save it cannot read: status 1, two problems" \
  test "$status" -eq 1 -a "$(grep -c '^tallyhall-schedule: tallyhall cannot' <<<"$err")" -eq 2
check "...one names the output folder, the user and the fix" \
  has_line "$err" "tallyhall cannot write into $refused/output, the output directory; fix, as root:
  chown -R tallyhall: $refused/output"
check "...one names the save, the user and the ACL entry that lets it read the save alone" \
  has_line "$err" "tallyhall cannot read $refused/spherechars.scp (the character save, line 2 of setup.txt); fix, as root:
  setfacl -m u:tallyhall:r $refused/spherechars.scp"
check "...with a note that the account save beside it keeps the folder from a default ACL" \
  has_line "$err" "tallyhall-schedule: note: tallyhall reads $refused/spherechars.scp through the file's own ACL entry, since a default ACL of $refused would give it every account save"
check "...and nothing is switched on" eval '! enabled "$refused" && ! has_drop_in "$refused"'
in_sh "$(fix_commands "$err")"
capture in_container tallyhall-schedule "$refused"
check "with the fixes made, it is scheduled ($err)" test "$status" -eq 0

echo "== The saves of the game's own user, laid out in many ways"
# Folders 750 and files 640 of the game's user and group, the account save its user's alone, in
# a folder of its own. Each layout changes that; following the printed fixes must reach a
# schedule in the rounds given (0: it is refused with no command to paste, and says why), with
# no fix asked for twice, no group joined, and neither tallyhall nor www-data able to read the
# account save.
in_sh "adduser --quiet --disabled-password --comment '' sphere >/dev/null"
lay_out() {  # folder of the ranking, the game's folder, where the account save goes
  in_sh "rm -rf $2 && mkdir -p $2/saves $3 && cp -r /usr/share/doc/tallyhall-run/examples $1
    cp $1/spherechars.scp $2/saves/ && cp $1/sphereaccu.scp $3/ && rm $1/spherechars.scp $1/sphereaccu.scp
    chown -R sphere:sphere $2 $3 && chmod 750 $2 $2/saves $3
    chmod 640 $2/saves/spherechars.scp && chmod 600 $3/sphereaccu.scp
    sed -i -e '1s|^.*\r\$|$3/sphereaccu.scp\r|' -e '2s|^.*\r\$|$2/saves/spherechars.scp\r|' $1/setup.txt
    chown -R tallyhall: $1/output"
}
# name; game's folder; account folder; what is changed; rounds; what the lines must say
layouts=(
  "home;/home/sphere;/home/sphere/accounts;;1;setfacl -d -m u:tallyhall:r,g::r--,o::--- /home/sphere/saves"
  "640 account save, tallyhall in the game's group;/srv/g640;/srv/g640/accounts;chmod 640 /srv/g640/accounts/sphereaccu.scp && adduser --quiet tallyhall sphere;2;gpasswd -d tallyhall sphere"
  "account save beside the save;/srv/beside;/srv/beside/saves;;1;through the file's own ACL entry, since a default ACL"
  "account save readable by all;/srv/open;/srv/open/accounts;chmod 755 /srv/open /srv/open/accounts && chmod 644 /srv/open/accounts/sphereaccu.scp;1;www-data can read /srv/open/accounts/sphereaccu.scp (the account save, line 1 of setup.txt)"
  "unnamed group;/srv/unnamed;/srv/unnamed/accounts;chgrp -R 4242 /srv/unnamed/saves;1;setfacl -m u:tallyhall:r /srv/unnamed/saves/spherechars.scp"
  "read-only mount;/srv/ro;/srv/ro/accounts;mkdir -p /srv/ro-source && cp -a /srv/ro/saves/. /srv/ro-source/ && mount --bind -o ro /srv/ro-source /srv/ro/saves;0;lies on a read-only mount (/srv/ro/saves"
)
number=0
for layout in "${layouts[@]}"; do
  IFS=';' read -r name game accounts change rounds_wanted expected <<<"$layout"
  number=$((number + 1))
  folder="/srv/layout-$number"
  lay_out "$folder" "$game" "$accounts"
  [ -z "$change" ] || in_sh "$change"
  rounds=0
  fixes_made=""
  said=""
  status=1
  while [ "$rounds" -lt 4 ]; do
    capture in_container tallyhall-schedule "$folder"
    said+="$err"
    [ "$status" -eq 0 ] && break
    commands="$(fix_commands "$err")"
    [ -n "$commands" ] || break
    rounds=$((rounds + 1))
    while IFS= read -r fix; do
      if has_line "$fixes_made" "[$fix]"; then fixes_made+="[again: $fix]"; fi
      fixes_made+="[$fix]"
      in_sh "$fix" >/dev/null
    done <<<"$commands"
  done
  if [ "$rounds_wanted" -eq 0 ]; then
    check "$name: refused, with no command to paste, saying why ($err)" \
      eval '[ "$status" -eq 1 ] && [ "$rounds" -eq 0 ] && has_line "$err" "$expected"'
    continue
  fi
  check "$name: the printed fixes schedule it in $rounds_wanted round(s) ($rounds; $fixes_made; $err)" \
    test "$status" -eq 0 -a "$rounds" -eq "$rounds_wanted"
  check "...saying or doing what it should" has_line "$said$fixes_made" "$expected"
  check "...without any fix asked for twice, nor a group to join" \
    eval '! has_line "$fixes_made" "[again: " && ! has_line "$fixes_made" "adduser" && ! has_line "$said" UNKNOWN'
  check "...and the run ranked the save" test "$(owner_of "$folder/output/Aldric.html" 2>/dev/null)" = tallyhall
  check "...while neither tallyhall nor the web server can read the account save" \
    eval '! in_container setpriv --reuid=tallyhall --regid=tallyhall --init-groups -- test -r "$accounts/sphereaccu.scp" && ! in_container setpriv --reuid=www-data --regid=www-data --init-groups -- test -r "$accounts/sphereaccu.scp"'
done
check "tallyhall is in no group but its own" test "$(in_container id -Gn tallyhall)" = tallyhall
home_save=/srv/layout-1

echo "== The game saves by writing a new file and renaming it"
# As the game does it: a new file of the game's user, with its umask, renamed over the save.
in_sh "cd /home/sphere/saves && setpriv --reuid=sphere --regid=sphere --init-groups -- sh -c 'umask 027 && cat spherechars.scp >.new && mv .new spherechars.scp'"
capture in_container systemctl start "$(unit_of "$home_save").service"
check "the next run still reads the save ($err)" test "$status" -eq 0
check "...which nobody else may read" test "$(in_container stat -c %a /home/sphere/saves/spherechars.scp)" = 640

# With the account save beside it, the save has no default ACL: saved by renaming, it loses the
# entry, and scheduling again says why and gives it back.
beside="/srv/layout-3"
in_sh "cd /srv/beside/saves && setpriv --reuid=sphere --regid=sphere --init-groups -- sh -c 'umask 027 && cat spherechars.scp >.new && mv .new spherechars.scp'"
capture in_container systemctl start "$(unit_of "$beside").service"
check "a save beside its account save, saved by renaming: the next run fails" test "$status" -ne 0
capture in_container tallyhall-schedule "$beside"
check "...and scheduling again recognises a save made anew, with the entry to give back ($err)" \
  eval '[ "$status" -eq 1 ] && has_line "$err" "though its ACL named tallyhall before: the file was made anew" && has_line "$err" "
  setfacl -m u:tallyhall:r /srv/beside/saves/spherechars.scp"'
in_sh "$(fix_commands "$err")"
capture in_container tallyhall-schedule "$beside"
check "...after which it is scheduled again ($err)" test "$status" -eq 0
in_container systemctl reset-failed "$(unit_of "$beside").service" 2>/dev/null || true

echo "== A run by hand as root"
capture in_container tallyhall-run -C "$home_save"
start_line="  systemctl start \"tallyhall-run@\$(systemd-escape --path '$home_save').service\""
check "is refused for an output folder of tallyhall's, with the commands that rank as the schedule does ($err)" \
  eval '[ "$status" -eq 1 ] && has_line "$err" "$start_line" && has_line "$err" "  runuser -u '"'tallyhall'"' -- tallyhall-run -C '"'$home_save'"'"'
in_sh "$(sed -n 's/^  \(systemctl start .*\)/\1/p' <<<"$err")"
check "...and that command ranks as tallyhall" test "$(owner_of "$home_save/output/TOP.html")" = tallyhall
capture in_container systemctl start "$(unit_of "$home_save").service"
check "...after which the timer's run succeeds ($err)" test "$status" -eq 0
# So many runs in a few seconds meet systemd's limit of starts, which forgetting them resets.
in_container systemctl reset-failed "$(unit_of "$home_save").service"

echo "== Pages of characters no longer ranked"
pages="$home_save/output"
# A character's section taken out of the save, as the game server does when it is deleted; the
# save keeps its owner and mode.
delete_character() {
  in_sh "awk 'BEGIN { RS = \"\\r\\n\"; ORS = \"\\r\\n\" }
    /^\\[/ { if (!drop) printf \"%s\", section; section = \"\"; drop = 0 }
    \$0 == \"NAME=$1\" { drop = 1 }
    { section = section \$0 ORS }
    END { if (!drop) printf \"%s\", section }' /home/sphere/saves/spherechars.scp >/root/save &&
    cat /root/save >/home/sphere/saves/spherechars.scp"
}
in_sh "printf mine >$pages/favicon.ico"
delete_character Aldric
capture in_container systemctl start "$(unit_of "$home_save").service"
check "a character deleted from the save loses its page at the next run ($err)" \
  eval '[ "$status" -eq 0 ] && ! in_container test -e "$pages/Aldric.html"'
check "...while the others' pages and the operator's own file stay" \
  eval 'in_container test -f "$pages/Brenna.html" && [ "$(in_container cat "$pages/favicon.ico")" = mine ]'
# A run that fails at the main page, with a folder in its way, removes nothing.
delete_character Brenna
in_sh "rm $pages/TOP.html && mkdir $pages/TOP.html"
capture in_container systemctl start "$(unit_of "$home_save").service"
check "a failed run removes nothing: the deleted character's page stays" \
  eval '[ "$status" -ne 0 ] && in_container test -f "$pages/Brenna.html" && [ "$(in_container cat "$pages/favicon.ico")" = mine ]'
in_sh "rmdir $pages/TOP.html"
capture in_container systemctl start "$(unit_of "$home_save").service"
check "...until the next completed run ($status; $(in_container journalctl --quiet -o cat -n 4 -u "$(unit_of "$home_save").service"))" \
  eval '[ "$status" -eq 0 ] && ! in_container test -e "$pages/Brenna.html" && in_container test -f "$pages/Corvin.html"'

echo "== A first run that fails"
empty=/srv/empty-save
in_sh "cp -r /usr/share/doc/tallyhall-run/examples $empty && chown -R tallyhall: $empty/output && : > $empty/spherechars.scp"
capture in_container tallyhall-schedule "$empty"
check "an empty save: status 1 and the run's own line" \
  eval '[ "$status" -eq 1 ] && has_line "$err" "  tallyhall-run: spherechars.scp is incomplete."'
check "...with a journal command that can be pasted" \
  has_line "$err" "journalctl -u 'tallyhall-run@srv-empty\\x2dsave.service'"
check "...and nothing is left switched on or failed" \
  eval '! enabled "$empty" && ! has_drop_in "$empty" && [ -z "$(failed_units)" ]'

echo "== Off, for a folder that is gone"
in_sh "rm -rf $refused"
in_container systemctl start "$(unit_of "$refused").service" 2>/dev/null || true
check "a run of the gone folder fails" has_line "$(failed_units)" "$(unit_of "$refused").service"
capture in_container tallyhall-schedule --off "$refused"
check "--off succeeds ($err)" test "$status" -eq 0
check "...disables the timer, removes the drop-in and clears the failure" \
  eval '! enabled "$refused" && ! has_drop_in "$refused" && [ -z "$(failed_units)" ]'

echo "== A ranking in a folder closed to tallyhall, its save elsewhere"
private=/srv/private/ranking
in_sh "mkdir -m 700 /srv/private && cp -r /usr/share/doc/tallyhall-run/examples $private && chown -R tallyhall: $private/output
  rm $private/spherechars.scp $private/sphereaccu.scp
  sed -i -e '1s|^.*\r\$|/home/sphere/accounts/sphereaccu.scp\r|' -e '2s|^.*\r\$|/home/sphere/saves/spherechars.scp\r|' $private/setup.txt"
capture in_container tallyhall-schedule "$private"
in_sh "$(fix_commands "$err")"
capture in_container tallyhall-schedule "$private"
check "is scheduled once the printed fix gives it passage ($err)" test "$status" -eq 0

echo "== Removing and purging the package"
in_sh ": > $ranking/spherechars.scp"
in_container systemctl start "$(unit_of "$ranking").service" 2>/dev/null || true
# Pages on a file system of their own, and an ACL entry of the schedule's on a folder whose name
# holds a quote.
quoted_folder="/srv/the game's"
in_sh "mkdir -p /srv/disk && mount -t tmpfs tmpfs /srv/disk && touch /srv/disk/page.html && chown tallyhall: /srv/disk/page.html
  mkdir \"$quoted_folder\" && setfacl -m u:tallyhall:x \"$quoted_folder\" && echo \"$quoted_folder\" >>/var/lib/tallyhall-run/access"
in_container dpkg -r tallyhall-run >/dev/null
check "removal leaves no timer enabled or running, and no failed run" \
  eval '[ -z "$(in_container find /etc/systemd/system -name "tallyhall-run@*.timer")" ] && [ -z "$(in_container systemctl list-units --plain --no-legend "tallyhall-run@*")" ] && [ -z "$(failed_units)" ]'
check "...and keeps the drop-ins" has_drop_in "$ranking"
capture in_container dpkg --purge tallyhall-run
check "purging removes them" \
  test -z "$(in_container find /etc/systemd/system -name 'tallyhall-run@*.service.d')"
check "...and keeps the user tallyhall while it owns pages, saying how many and where ($err)" \
  eval 'in_container id tallyhall >/dev/null && has_line "$err" "the user tallyhall is kept: it still owns " && has_line "$err" " file(s) in $home_save/output"'
check "...listing the ACL entries the fixes made, to be undone, on the way to every file a run reads" \
  eval 'has_line "$err" "the access fixes made for the schedule stay; to undo them, as root:" && has_line "$err" "  setfacl -x u:" && has_line "$err" "  setfacl -d -x u:" && grep -q "^  setfacl -x u:[0-9]* /srv/private\$" <<<"$err"'
check "...with nothing of the schedule left active" \
  eval '[ -z "$(in_container systemctl list-units --all --plain --no-legend "tallyhall-run@*")" ] && [ -z "$(in_container find /etc/systemd/system -name "tallyhall-run@*")" ]'
# The printed commands undo the fixes, hand the files to root and remove the user.
in_sh "$(fix_commands "$(sed 's/ as root:$/; fix, as root:/' <<<"$err")")"
check "the printed commands leave no file without its owner, and the user and its ACL entries gone" \
  eval '! in_container getent passwd tallyhall >/dev/null && [ -z "$(in_container find / /srv/disk -xdev -nouser 2>/dev/null)" ] && ! in_container getfacl -n -p -R /home/sphere /srv/private "$quoted_folder" 2>/dev/null | grep -q "user:[0-9]"'
in_sh 'delgroup --system --quiet --only-if-empty tallyhall 2>/dev/null || true'
# Once nothing is its, a purge removes the user and its group.
in_sh 'dpkg -i /debs/*.deb >/dev/null'
capture in_container dpkg --purge tallyhall-run
check "purging with nothing of tallyhall's left removes the user and its group ($err)" \
  eval '! in_container getent passwd tallyhall >/dev/null && ! in_container getent group tallyhall >/dev/null'

in_container systemctl poweroff >/dev/null 2>&1 || true
for _ in $(seq 300); do
  kill -0 "$nspawn_pid" 2>/dev/null || break
  sleep 0.1
done
finish
