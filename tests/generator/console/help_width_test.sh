#!/usr/bin/env bash
# Every program's --help fits an 80-column console without wrapping: no line longer than 79
# characters, and the usage first.
#
# Usage: help_width_test.sh EMULATOR PROGRAM...   (EMULATOR may be empty; a program ending in
# .exe is started through it)
set -uo pipefail
emulator="$1"
shift
failed=0
for program in "$@"; do
  name="$(basename "$program")"
  start=("$program")
  if [[ "$program" == *.exe ]] && [ -n "$emulator" ]; then
    start=("$emulator" "$program")
  elif [ ! -x "$program" ]; then
    start=(sh "$program")  # a script as configured, before it is installed
  fi
  help="$("${start[@]}" --help < /dev/null 2> /dev/null | tr -d '\r')"
  if [[ "$help" != "Usage: ${name%.exe} "* ]]; then
    echo "FAILED - $name --help shows no usage first: ${help:0:80}" >&2
    failed=1
    continue
  fi
  long="$(LC_ALL=C.UTF-8 awk 'length($0) > 79 { print length($0) ": " $0 }' <<< "$help")"
  if [ -n "$long" ]; then
    echo "FAILED - $name --help has lines over 79 columns:" >&2
    echo "$long" >&2
    failed=1
  else
    echo "ok - $name --help: $(wc -l <<< "$help") lines within 79 columns"
  fi
done
exit "$failed"
