#!/usr/bin/env bash
# Compares two output folders of rankings of the same input: every file byte for byte, but the
# moments of the runs in TOP.json and its ranks history, which no two runs share. Prints the
# differences; exit status 0 when there are none.
#
# Usage: same-pages.sh FOLDER FOLDER
set -euo pipefail
first="${1:?usage: same-pages.sh FOLDER FOLDER}"
second="${2:?usage: same-pages.sh FOLDER FOLDER}"
status=0
diff -r -x TOP.json -x .tallyhall-ranks "$first" "$second" || status=1
for file in TOP.json .tallyhall-ranks; do
  if [ -e "$first/$file" ] || [ -e "$second/$file" ]; then
    masked() {
      [ -e "$1/$file" ] || { echo "(no $file)"; return; }
      sed -E 's/"(generated|reference)": "[^"]*"/"\1": "..."/g; s/^run -?[0-9]+ [^\r]*/run .../' "$1/$file"
    }
    diff <(masked "$first") <(masked "$second") || status=1
  fi
done
exit "$status"
