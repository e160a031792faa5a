#!/usr/bin/env bash
# Ranks the example working directory into a scratch folder, serves that folder over HTTP on
# 127.0.0.1 and lets Debian's Chromium follow every link of the pages (follow-links.mjs).
#
#   run.sh PROGRAM                      the link check
#   run.sh PROGRAM --screenshot FILE    a picture of the served TOP.html instead
#
# PROGRAM is the generator run that makes the pages (tallyhall-run, or Tallyhall, which needs the
# automatic switch on and no display: both are given).
# The node modules come from `npm ci` in this folder, which scripts/install-deps.sh runs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
program="$(realpath "${1:?usage: run.sh PROGRAM [--screenshot FILE]}")"
shift
screenshot=""
if [ "${1:-}" = "--screenshot" ]; then
  screenshot="$(realpath "${2:?--screenshot needs a file name}")"
fi

# Debian's own python3 and Chromium: the ones CI installs.
python=/usr/bin/python3
chromium=/usr/bin/chromium
for tool in "$python" "$chromium" "$(command -v node || echo node)"; do
  [ -x "$tool" ] || { echo "browser test: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
[ -d "$here/node_modules/puppeteer-core" ] \
  || { echo "browser test: node modules missing; run scripts/install-deps.sh" >&2; exit 1; }

work="$(mktemp -d)"
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A working directory of its own for one unattended run: the example's settings files and a
# setup.txt with the example's paths made absolute, the automatic switch on ("0") and the
# scratch output folder. CR LF, as the programs write it.
examples="$root/examples"
output="$work/output"
mkdir -p "$work/run" "$output"
cp "$examples/top.cfg" "$examples/skill.cfg" "$examples/ignore.txt" "$work/run/"
line() { sed -n "${1}p" "$examples/setup.txt" | tr -d '\r'; }
printf '%s\r\n' "$examples/$(line 1)" "$examples/$(line 2)" "$examples/$(line 3)" "0" \
  "$output/" "$examples/$(line 6)" "$(line 7)" > "$work/run/setup.txt"

if ! (cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program"); then
  echo "browser test: $program failed to rank the example" >&2
  exit 1
fi
[ -f "$output/TOP.html" ] || { echo "browser test: no TOP.html in $output" >&2; exit 1; }

# Port 0 lets the system pick a free port; the server names it on its first line.
"$python" -u -m http.server --bind 127.0.0.1 --directory "$output" 0 \
  > "$work/server.out" 2> "$work/server.log" &
server=$!
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^Serving HTTP on .* port \([0-9]*\) .*/\1/p' "$work/server.out")"
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || { echo "browser test: the HTTP server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

url="http://127.0.0.1:$port/TOP.html"
if [ -n "$screenshot" ]; then
  node "$here/follow-links.mjs" --browser "$chromium" --url "$url" --screenshot "$screenshot"
  exit
fi

# The example's characters whose names a web server and a browser could get wrong: Cyrillic
# letters (1251 in the save file), a blank and an ampersand.
if ! node "$here/follow-links.mjs" --browser "$chromium" --url "$url" \
  --expect "Светлана" --expect "Old Tom" --expect "Rook & Raven"; then
  echo "Requests the server answered with an error:" >&2
  grep -v '" 200 ' "$work/server.log" >&2 || true
  echo "Files in the output folder:" >&2
  ls "$output" >&2
  exit 1
fi
