#!/usr/bin/env bash
# The scheduled ranking for real: a minimal Debian 12 booted with systemd-nspawn, the package
# tallyhall-run installed in it, and tallyhall-schedule used as the README says. Checks that a run
# writes the pages as the named user and nowhere else, that the schedule is switched on only
# after a first run succeeded, that it refuses what the run could not read or write (and that the
# fixes it names work), that --off clears even a folder that is gone, that removing the package
# stops every instance and purging it removes the drop-ins, and, without a running systemd, the
# one line pointing to cron.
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
capture "${nspawn[@]}" --pipe /bin/sh -c '
  dpkg -i /debs/*.deb >/dev/null 2>&1
  mkdir -p /srv/shard && cp -r /usr/share/doc/tallyhall-run/examples /srv/shard/ranking
  tallyhall-schedule --user www-data /srv/shard/ranking
  echo "status $?"
  ls -d /etc/systemd/system/tallyhall-run@* 2>/dev/null'
# nspawn's own word on leaving the container is no line of the program's.
err="$(grep -v '^Attempted to remove disk file system' <<<"$err" || true)"
check "tallyhall-schedule refuses with one line that gives the crontab line" \
  test "$(lines_of "$err")" -eq 1 -a "$out" = "status 1"
check "...naming the user's crontab and the command" \
  has_line "$err" "crontab -u www-data -e): */10 * * * * LC_NUMERIC=C.UTF-8 /usr/bin/tallyhall-run -C /srv/shard/ranking"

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
check "the first run wrote the pages as www-data" \
  test "$(owner_of "$ranking/output/TOP.html")" = www-data -a "$(owner_of "$ranking/output/Aldric.html")" = www-data
check "...with the decimal point of the operator's C.UTF-8" in_sh "grep -q '<td>[0-9]*\.[0-9]</td>' $ranking/output/Aldric.html"

echo "== The decimal separator"
capture in_container LANG=ru_RU.UTF-8 tallyhall-schedule --user www-data "$ranking"
check "scheduled again from a Russian locale" test "$status" -eq 0
in_container systemctl start "$(unit_of "$ranking").service"
check "...a run writes the decimal comma" in_sh "grep -q '<td>[0-9]*,[0-9]</td>' $ranking/output/Aldric.html"
capture in_container LANG=ru_RU.UTF-8 tallyhall-schedule --decimal . --user www-data "$ranking"
in_container systemctl start "$(unit_of "$ranking").service"
check "...and --decimal . the point again" in_sh "grep -q '<td>[0-9]*\.[0-9]</td>' $ranking/output/Aldric.html"

echo "== The sandbox"
# An output folder that www-data may write but the schedule never opened.
in_sh "mkdir /srv/elsewhere && chown www-data: /srv/elsewhere && sed -i '5s|^.*\r\$|/srv/elsewhere/\r|' $ranking/setup.txt"
capture in_container systemctl start "$(unit_of "$ranking").service"
check "a run cannot write outside its folders" test "$status" -ne 0 -a -z "$(in_container ls -A /srv/elsewhere)"
journal="$(in_container journalctl --quiet -o cat -u "$(unit_of "$ranking").service")"
check "...says so in the journal" has_line "$journal" "tallyhall-run: Cannot create file /srv/elsewhere/"
check "...with the command that finds the fix" \
  has_line "$journal" "As root, run: tallyhall-schedule --user www-data '$ranking'"
capture in_container tallyhall-schedule --user www-data "$ranking"
check "scheduled again, the run writes there ($err)" \
  test "$status" -eq 0 -a "$(owner_of /srv/elsewhere/TOP.html 2>/dev/null)" = www-data

echo "== Refusals, and their fixes"
refused=/srv/refused
in_sh "cp -r /usr/share/doc/tallyhall-run/examples $refused && chmod 600 $refused/spherechars.scp"
capture in_container tallyhall-schedule --user www-data "$refused"
check "a folder the user cannot write and a save it cannot read: status 1, two lines" \
  test "$status" -eq 1 -a "$(lines_of "$err")" -eq 2
check "...one names the output folder, the user and the fix" \
  has_line "$err" "www-data cannot write into $refused/output, the output directory; fix: chown -R www-data: $refused/output"
check "...one names the save, the user and the fix" \
  has_line "$err" "www-data cannot read $refused/spherechars.scp (the character save, line 2 of setup.txt); fix: chgrp www-data $refused/spherechars.scp && chmod g+r $refused/spherechars.scp"
check "...and nothing is switched on" eval '! enabled "$refused" && ! has_drop_in "$refused"'
while IFS= read -r line; do in_sh "${line#*fix: }"; done <<<"$err"
capture in_container tallyhall-schedule --user www-data "$refused"
check "with the fixes made, it is scheduled ($err)" test "$status" -eq 0

echo "== A first run that fails"
empty=/srv/empty-save
in_sh "cp -r /usr/share/doc/tallyhall-run/examples $empty && chown -R www-data: $empty/output && : > $empty/spherechars.scp"
capture in_container tallyhall-schedule --user www-data "$empty"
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
in_container dpkg --purge tallyhall-run >/dev/null
check "purging removes them" \
  test -z "$(in_container find /etc/systemd/system -name 'tallyhall-run@*.service.d')"

in_container systemctl poweroff >/dev/null 2>&1 || true
for _ in $(seq 300); do
  kill -0 "$nspawn_pid" 2>/dev/null || break
  sleep 0.1
done
finish
