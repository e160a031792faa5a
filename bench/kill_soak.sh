#!/usr/bin/env bash
# Kills runs at random moments, each run ranking characters no run ranked before, then lets one run
# complete: the output folder must then hold exactly that run's pages and the operator's own files,
# whatever the killed runs left. A soak to run by hand, not a test:
#
#   bash bench/kill_soak.sh [program] [kills] [pages]
#
# program: the console program (build/bin/tallyhall-run), or a command such as "wine x.exe".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program=${1:-$root/build/bin/tallyhall-run}
kills=${2:-200}
pages=${3:-300}
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

cp "$root"/examples/{html.txt,htmlpl.txt,ignore.txt,skill.cfg,top.cfg,sphereaccu.scp} "$dir"
printf 'sphereaccu.scp\r\nchars.scp\r\nhtml.txt\r\n1\r\nout/\r\nhtmlpl.txt\r\nsoak\r\n' >"$dir/setup.txt"
mkdir "$dir/out"
# The operator's own files, one of them named like a character's page.
printf 'mine' >"$dir/out/rules.html"
printf 'icon' >"$dir/out/favicon.ico"

# A save of count characters named prefix0, prefix1, ... and, unless the third argument says no,
# one named rules; old enough that a run need not wait for it to settle.
save() {
    awk -v prefix="$1" -v count="$2" -v last="${3:-rules}" 'BEGIN {
        for (i = 0; i < count + (last == "rules"); i++) {
            printf "[WORLDCHAR c_man]\r\nNAME=%s\r\nSTR=%d\r\n", (i < count ? prefix i : "rules"), i
            for (j = 0; j < 80; j++) printf "Magery=%d\r\n", j
        }
        printf "[EOF]\r\n"
    }' >"$dir/chars.scp"
    touch -d '1 hour ago' "$dir"/*
}

# shellcheck disable=SC2086 # the program may be a command with its arguments
run() { $program -C "$dir" 2>/dev/null; }

# A completed run first, before any character takes a name of the operator's files: from then on
# the folder has its list.
save First 10 no
run
start=$(date +%s%N)
save Timed "$pages"
run
took=$((($(date +%s%N) - start) / 1000))  # microseconds
echo "a run of $pages pages takes about $((took / 1000)) ms; killing $kills runs within that"

for ((k = 0; k < kills; k++)); do
    save "Killed${k}x" "$pages"
    # shellcheck disable=SC2086
    $program -C "$dir" 2>/dev/null &
    pid=$!
    delay=$((RANDOM * 32768 + RANDOM))
    sleep "$(awk -v d="$delay" -v t="$took" 'BEGIN { printf "%.6f", (d % (t + 1)) / 1e6 }')"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
echo "pages in the folder after the kills: $(find "$dir/out" -name '*.html' | wc -l)"

save Final 50
run
expected="$(
    {
        printf '%s\n' TOP.html rules.html favicon.ico .tallyhall-pages .tallyhall-pages.lock
        for ((i = 0; i < 50; i++)); do echo "Final$i.html"; done
    } | sort
)"
actual="$(ls -A "$dir/out" | sort)"
if [[ "$actual" != "$expected" ]]; then
    echo "FAIL: the folder holds what it should not, or lacks what it should:"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi
if [[ "$(cat "$dir/out/rules.html")" != mine ]]; then
    echo "FAIL: the operator's rules.html was overwritten"
    exit 1
fi
echo "ok: after $kills killed runs the folder holds exactly the ranked pages and the operator's files"
