#!/usr/bin/env bash
# The scheduled ranking for real: a minimal Debian 12 booted with systemd-nspawn, the package
# tallyhall-run installed in it, and tallyhall-schedule used as the README says. Checks that a run
# writes the pages as the package's own user and nowhere else, that the schedule is switched on
# only after a first run succeeded, that it refuses what the run could not read or write and that
# following the fixes it names reaches a working schedule (a save under another user's home
# folder too, whose account save stays unreadable), that the pasted "run again" line keeps the
# options, that a missing comma locale is named with the commands that install it, that a
# character deleted from the save loses its page at the next completed run while the operator's
# own file stays and a failed run removes nothing, that --off clears even a folder that is gone,
# that removing the package stops every instance and purging it removes the drop-ins and the
# user once nothing is its, and, without a running systemd, the same checks and a crontab line
# that logs and does nothing once the program is gone.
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

# The image: Debian 12 with systemd as init and the Russian locale, for the decimal comma.
include=systemd,systemd-sysv,locales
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

has_line() { grep -q -F -- "$2" <<<"$1"; }
lines_of() { if [ -z "$1" ]; then echo 0; else printf '%s\n' "$1" | wc -l; fi; }

echo "== Without a running systemd"
# The fixes printed are followed, then the crontab line is run as cron would, as the user, before
# and after the package is removed.
capture "${nspawn[@]}" --pipe /bin/sh -c '
  dpkg -i /debs/*.deb >/dev/null 2>&1
  mkdir -p /srv/shard && cp -r /usr/share/doc/tallyhall-run/examples /srv/shard/ranking
  tallyhall-schedule /srv/shard/ranking 2>/tmp/first
  echo "first status $?"
  sed -n "s/^tallyhall-schedule: .*; fix: //p" /tmp/first | while IFS= read -r fix; do sh -c "$fix"; done
  tallyhall-schedule /srv/shard/ranking 2>/tmp/second
  echo "second status $?"
  job=$(sed -n "s/.*-e): \*\/10 \* \* \* \* \(.*\) (see .*/\1/p" /tmp/second)
  run_job() {
    setpriv --reuid=tallyhall --regid=tallyhall --init-groups -- sh -c "$job" >/tmp/job.out 2>&1
    echo "$1: status $?, $(wc -c </tmp/job.out) bytes"
  }
  run_job ranked
  echo "owner $(stat -c %U /srv/shard/ranking/output/TOP.html)"
  : > /srv/shard/ranking/spherechars.scp
  run_job failed
  echo "log: $(cat /srv/shard/ranking/tallyhall-run.log)"
  dpkg -r tallyhall-run >/dev/null 2>&1
  run_job removed
  cat /tmp/first /tmp/second >&2
  ls -d /etc/systemd/system/tallyhall-run@* 2>/dev/null'
# nspawn's own word on leaving the container is no line of the program's.
err="$(grep -v '^Attempted to remove disk file system' <<<"$err" || true)"
check "tallyhall-schedule checks as tallyhall and names the fixes" \
  eval 'has_line "$out" "first status 1" && has_line "$err" "tallyhall cannot write into /srv/shard/ranking/output, the output directory; fix: chown -R tallyhall: /srv/shard/ranking/output"'
check "...its log's too" \
  has_line "$err" "tallyhall cannot write its log /srv/shard/ranking/tallyhall-run.log; fix: touch /srv/shard/ranking/tallyhall-run.log && chown tallyhall: /srv/shard/ranking/tallyhall-run.log"
check "with the fixes made, one line that gives the crontab line, and nothing under systemd's folder" \
  eval 'has_line "$out" "second status 1" && [ "$(grep -c "" <<<"$err")" -eq 3 ] && ! has_line "$out" /etc/systemd/system/'
check "...naming the user's crontab and a command that checks the program is there and logs" \
  has_line "$err" "crontab -u tallyhall -e): */10 * * * * [ -x /usr/bin/tallyhall-run ] && LC_NUMERIC=C.UTF-8 /usr/bin/tallyhall-run -C /srv/shard/ranking >/srv/shard/ranking/tallyhall-run.log 2>&1 (see"
check "the crontab line ranks as tallyhall and prints nothing" \
  eval 'has_line "$out" "ranked: status 0, 0 bytes" && has_line "$out" "owner tallyhall"'
check "...a failed run's line is in the log" \
  has_line "$out" "log: tallyhall-run: Value must be between 1 and 2147483647."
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

echo "== The decimal separator"
capture in_container LANG=ru_RU.UTF-8 tallyhall-schedule "$ranking"
check "scheduled again from a Russian locale" test "$status" -eq 0
in_container systemctl start "$(unit_of "$ranking").service"
check "...a run writes the decimal comma" in_sh "grep -q '<td>[0-9]*,[0-9]</td>' $ranking/output/Aldric.html"
capture in_container LANG=ru_RU.UTF-8 tallyhall-schedule --decimal . "$ranking"
in_container systemctl start "$(unit_of "$ranking").service"
check "...and --decimal . the point again" in_sh "grep -q '<td>[0-9]*\.[0-9]</td>' $ranking/output/Aldric.html"
# No locale that writes the comma: the commands that make one, which must work as printed.
in_sh "mv /usr/lib/locale/locale-archive /root/locale-archive"
capture in_container tallyhall-schedule --decimal , "$ranking"
check "without a comma locale, the commands that make one (locales being installed)" \
  eval '[ "$status" -eq 1 ] && has_line "$err" "fix: sed -i '"'"'s/^# *\\(ru_RU.UTF-8 UTF-8\\)\$/\\1/'"'"' /etc/locale.gen && locale-gen" && ! has_line "$err" "apt install"'
in_sh "${err#*; fix: }" >/dev/null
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
check "...and says how to run it again" has_line "$out" "run again: $again"

echo "== Refusals, and their fixes"
refused=/srv/refused
in_sh "cp -r /usr/share/doc/tallyhall-run/examples $refused && chmod 600 $refused/spherechars.scp"
capture in_container tallyhall-schedule "$refused"
check "a folder the user cannot write and a save it cannot read: status 1, two lines" \
  test "$status" -eq 1 -a "$(lines_of "$err")" -eq 2
check "...one names the output folder, the user and the fix" \
  has_line "$err" "tallyhall cannot write into $refused/output, the output directory; fix: chown -R tallyhall: $refused/output"
check "...one names the save, the user and the fix" \
  has_line "$err" "tallyhall cannot read $refused/spherechars.scp (the character save, line 2 of setup.txt); fix: chgrp tallyhall $refused/spherechars.scp && chmod g+r $refused/spherechars.scp"
check "...and nothing is switched on" eval '! enabled "$refused" && ! has_drop_in "$refused"'
while IFS= read -r line; do in_sh "${line#*fix: }"; done <<<"$err"
capture in_container tallyhall-schedule "$refused"
check "with the fixes made, it is scheduled ($err)" test "$status" -eq 0

echo "== The saves under the game's own user's home folder"
# Folders 750 and files 640 of the game's user and group; the account save its user's alone.
home_save=/srv/home-save
in_sh "adduser --quiet --disabled-password --comment '' sphere >/dev/null
  mkdir /home/sphere/saves
  cp -r /usr/share/doc/tallyhall-run/examples $home_save
  cp $home_save/spherechars.scp $home_save/sphereaccu.scp /home/sphere/saves/
  chown -R sphere:sphere /home/sphere && chmod 750 /home/sphere /home/sphere/saves
  chmod 640 /home/sphere/saves/spherechars.scp && chmod 600 /home/sphere/saves/sphereaccu.scp
  sed -i -e '1s|^.*\r\$|/home/sphere/saves/sphereaccu.scp\r|' -e '2s|^.*\r\$|/home/sphere/saves/spherechars.scp\r|' $home_save/setup.txt"
rounds=0
fixes_made=""
status=1
# Each round makes every fix printed; the same fix asked for twice means they go round in circles.
while [ "$status" -ne 0 ] && [ "$rounds" -lt 4 ]; do
  capture in_container tallyhall-schedule "$home_save"
  [ "$status" -eq 0 ] && break
  rounds=$((rounds + 1))
  while IFS= read -r line; do
    case $line in *"; fix: "*) ;; *) continue ;; esac
    fix="${line#*; fix: }"
    if has_line "$fixes_made" "[$fix]"; then fixes_made+="[again: $fix]"; fi
    fixes_made+="[$fix]"
    in_sh "$fix" >/dev/null
  done <<<"$err"
done
check "following the printed fixes schedules it, in one round of fixes ($rounds; $fixes_made; $err)" \
  test "$status" -eq 0 -a "$rounds" -eq 1
check "...without any fix asked for twice" eval '! has_line "$fixes_made" "[again: "'
check "...by letting tallyhall join the game's group" has_line "$fixes_made" "[adduser tallyhall sphere]"
check "...and the run ranked the save of the home folder" \
  test "$(owner_of "$home_save/output/Aldric.html" 2>/dev/null)" = tallyhall
check "...while the account save stays unreadable to it" \
  eval '! in_container setpriv --reuid=tallyhall --regid=tallyhall --init-groups -- test -r /home/sphere/saves/sphereaccu.scp'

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
check "...until the next completed run" \
  eval '[ "$status" -eq 0 ] && ! in_container test -e "$pages/Brenna.html" && in_container test -f "$pages/Corvin.html"'

echo "== A first run that fails"
empty=/srv/empty-save
in_sh "cp -r /usr/share/doc/tallyhall-run/examples $empty && chown -R tallyhall: $empty/output && : > $empty/spherechars.scp"
capture in_container tallyhall-schedule "$empty"
check "an empty save: status 1 and the run's own line" \
  eval '[ "$status" -eq 1 ] && has_line "$err" "  tallyhall-run: Value must be between 1 and 2147483647."'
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

echo "== Removing and purging the package"
in_sh ": > $ranking/spherechars.scp"
in_container systemctl start "$(unit_of "$ranking").service" 2>/dev/null || true
in_container dpkg -r tallyhall-run >/dev/null
check "removal leaves no timer enabled or running, and no failed run" \
  eval '[ -z "$(in_container find /etc/systemd/system -name "tallyhall-run@*.timer")" ] && [ -z "$(in_container systemctl list-units --plain --no-legend "tallyhall-run@*")" ] && [ -z "$(failed_units)" ]'
check "...and keeps the drop-ins" has_drop_in "$ranking"
capture in_container dpkg --purge tallyhall-run
check "purging removes them" \
  test -z "$(in_container find /etc/systemd/system -name 'tallyhall-run@*.service.d')"
check "...and keeps the user tallyhall while it owns pages, saying so ($err)" \
  eval 'in_container id tallyhall >/dev/null && has_line "$err" "the user tallyhall is kept: it still owns /"'
# Once nothing is its, a purge removes the user and its group.
in_sh 'dpkg -i /debs/*.deb >/dev/null && find / -xdev -user tallyhall -print0 | xargs -0 rm -rf'
capture in_container dpkg --purge tallyhall-run
check "purging with nothing of tallyhall's left removes the user and its group ($err)" \
  eval '! in_container getent passwd tallyhall >/dev/null && ! in_container getent group tallyhall >/dev/null'

in_container systemctl poweroff >/dev/null 2>&1 || true
for _ in $(seq 300); do
  kill -0 "$nspawn_pid" 2>/dev/null || break
  sleep 0.1
done
finish
