#!/usr/bin/env bash
# How CTest starts a cross-built program: through Wine, once more when Wine itself ended the
# process before the program ran.
#
# On a loaded machine Wine now and then ends a process with status 1 a few milliseconds after it
# was started, having printed nothing, neither the program's output nor a message of its own
# (seen in about one run of the suite in five, each time in another test, 4 ms after the start).
# The program never ran: Wine's own quickest refusal, of a program that is not there, takes
# 13 ms and says why. Only such a start, ended with status 1 within 20 ms and silent, is made
# again, once: a program that ran printed something or took longer, and one that really fails
# fails the second time too. The output is held in files until the program has ended, to tell.
# Each start made again is noted in $TALLY_WINE_RETRY_LOG, if set.
#
# Usage: wine-start.sh PROGRAM [ARGUMENT...]
wine="${TALLY_WINE:-wine}"
quick_ns=20000000
held="$(mktemp -d)"
trap 'rm -rf "$held"' EXIT
started=$(date +%s%N)
"$wine" "$@" > "$held/out" 2> "$held/err"
status=$?
lasted=$(($(date +%s%N) - started))
if [ "$status" = 1 ] && [ "$lasted" -lt "$quick_ns" ] && [ ! -s "$held/out" ] &&
  [ ! -s "$held/err" ]; then
  # Noted apart: the program's own output is what tests read.
  echo "Wine ended $* after $((lasted / 1000000)) ms, before it ran; started again" \
    >> "${TALLY_WINE_RETRY_LOG:-/dev/null}"
  "$wine" "$@"
  exit $?
fi
cat "$held/out"
cat "$held/err" >&2
exit "$status"
