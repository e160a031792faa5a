# What the shell checks share; sourced, not run. Expects $work, a scratch folder of the caller's.

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
# For checks made of many cases: "ok" only when none of them failed since the mark.
mark() { failures_at_mark=$failures; }
pass_since_mark() { if [ "$failures" -eq "$failures_at_mark" ]; then pass "$@"; fi; }

# Runs a command, keeping its status, standard output and standard error in $status, $out, $err.
capture() {
  set +e
  "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
  set -e
  out="$(cat "$work/stdout")"
  err="$(cat "$work/stderr")"
}
