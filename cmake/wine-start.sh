#!/usr/bin/env bash
# How CTest starts a cross-built program: through Wine, once more when Wine itself ended the
# process before the program ran.
#
# On a loaded machine Wine now and then ends a process with status 1 a few milliseconds after it
# was started, having printed nothing, neither the program's output nor a message of its own
# (seen in about one run of the suite in five, each time in another test). The program never ran:
# the quickest of ours takes 70 ms under Wine here, and Wine's own refusals (a missing program)
# take 10 ms and say why. Such a start is made again, once: a program that really fails fails
# the second time too, and one that ran long enough to do anything is never started again.
#
# Usage: wine-start.sh PROGRAM [ARGUMENT...]
wine="${TALLY_WINE:-wine}"
quick_ns=50000000
started=$(date +%s%N)
"$wine" "$@"
status=$?
lasted=$(($(date +%s%N) - started))
if [ "$status" = 1 ] && [ "$lasted" -lt "$quick_ns" ]; then
  echo "wine-start.sh: Wine ended $1 after $((lasted / 1000000)) ms, before it ran; starting" \
    "it again" >&2
  "$wine" "$@"
  status=$?
fi
exit "$status"
