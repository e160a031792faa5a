#!/usr/bin/env bash
# Ranks the example working directory into a scratch folder, serves that folder over HTTP on
# 127.0.0.1, once with Python's http.server and once with nginx configured with the README's site
# (section "Serving the pages"), and lets Debian's Chromium follow every link of the pages
# (follow-links.mjs); through nginx every page must also come as windows-1251.
#
#   run.sh PROGRAM                      the link check
#   run.sh PROGRAM --screenshot FILE    a picture of the served TOP.html instead
#
# PROGRAM is the generator run that makes the pages (tallyhall-run, or Tallyhall, which needs the
# automatic switch on and no display: both are given).
# The node modules come from `npm ci` in this folder, which scripts/install-test-deps.sh runs.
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
nginx=/usr/sbin/nginx
for tool in "$python" "$chromium" "$nginx" "$(command -v node || echo node)"; do
  [ -x "$tool" ] || { echo "browser test: $tool is missing; run scripts/install-test-deps.sh" >&2; exit 1; }
done
[ -d "$here/node_modules/puppeteer-core" ] \
  || { echo "browser test: node modules missing; run scripts/install-test-deps.sh" >&2; exit 1; }

work="$(mktemp -d)"
# nginx's workers read the pages as www-data, as on a server.
chmod 755 "$work"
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

# rank DIR [VARIABLE=VALUE...]: the variables set for the run, such as its locale.
rank() {
    local dir="$1"
    shift
    if ! (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$program" 2>> "$work/ranking.log"); then
      echo "browser test: $program failed to rank $dir" >&2
      cat "$work/ranking.log" >&2
      exit 1
    fi
}
rank "$work/run"
[ -f "$output/TOP.html" ] || { echo "browser test: no TOP.html in $output" >&2; exit 1; }

# A second ranking of players' names that a link could get wrong, into a folder of its own: each
# character whose name can be a file name must be reached by its link, the others have no link.
hostile="$work/hostile"
mkdir -p "$hostile/run" "$hostile/output"
cp "$examples/top.cfg" "$examples/skill.cfg" "$examples/ignore.txt" "$examples/html.txt" \
  "$examples/htmlpl.txt" "$hostile/run/"
: > "$hostile/run/accu.scp"
printf '%s\r\n' accu.scp chars.scp html.txt 0 "$hostile/output/" htmlpl.txt "" > "$hostile/run/setup.txt"
linked=("A" "A#B" "What?" "%41" "50%25" " lead" "  two" "x'y" "Rook & Raven" "Old Tom"
        "a;b=c" "semi&amp;" "100%" "?" "#")
unlinked=("a/b" "javascript:x" "</script>" "<base href=//x>" "c:d" "..\\up")
# Control bytes: a tab, an escape sequence and DEL get pages on Linux.
controls=($'tab\there' $'\e[31mred' $'del\x7f')
{
  strength=100
  for name in "${linked[@]}" "${unlinked[@]}" "${controls[@]}"; do
    printf '[WORLDCHAR c_man]\r\nSERIAL=%s\r\nP=1\r\nNAME=%s\r\nSTR=%s\r\nAlchemy=%s\r\n' \
      "$strength" "$name" "$strength" "$strength"
    for i in $(seq 80); do printf 'TIMER=%s\r\n' "$i"; done
    strength=$((strength - 1))
  done
  printf '[WORLDCHAR c_woman]\r\nSERIAL=1\r\nP=1\r\nNAME=%s\r\n' "$(printf '%s' 'Светлана' | iconv -f UTF-8 -t CP1251)"
  printf '[EOF]\r\n'
} > "$hostile/run/chars.scp"
rank "$hostile/run"

# A ranking with TOP.json switched on, ranked on two days, for the script of the example
# templates: Cyrillic names that differ in letter case only by the search, names that would be
# markup (a name is at most 19 characters long), a NUL byte, which the page's parser drops, and
# movement between the two runs. The first run is moved to the day before by its
# history (the clock the run measures days by is the system's), not by waiting a day. Both runs
# print a fraction with a point; a third, with a comma, ranks the second day's save into comma/.
features="$work/features"
mkdir -p "$features/run" "$features/output"
cp "$examples/top.cfg" "$examples/skill.cfg" "$examples/ignore.txt" "$examples/html.txt" \
  "$examples/htmlpl.txt" "$examples/extras.cfg" "$features/run/"
: > "$features/run/accu.scp"
printf '%s\r\n' accu.scp chars.scp html.txt 0 "$features/output/" htmlpl.txt "Features" > "$features/run/setup.txt"
# name kind STR DEX INT KARMA FAME DEATHS KILLS Alchemy Magery, one character a line.
features_save() {
  while read -r name kind str dex int karma fame deaths kills alchemy magery; do
    # The name through a pipe, not a command substitution, which would drop a NUL byte.
    printf '[WORLDCHAR c_%s]\r\nSERIAL=1\r\nNAME=' "$kind"
    printf '%b' "$name" | iconv -f UTF-8 -t CP1251
    printf '\r\n'
    printf 'STR=%s\r\nDEX=%s\r\nINT=%s\r\nKARMA=%s\r\nFAME=%s\r\nDEATHS=%s\r\nKILLS=%s\r\n' \
      "$str" "$dex" "$int" "$karma" "$fame" "$deaths" "$kills"
    printf 'Alchemy=%s\r\nMagery=%s\r\n' "$alchemy" "$magery"
    for i in $(seq 80); do printf 'TIMER=%s\r\n' "$i"; done
  done > "$features/run/chars.scp"
  printf '[EOF]\r\n' >> "$features/run/chars.scp"
}
features_save <<'SAVE'
Светлана woman 50 60 70 100 900 1 9 500 396
Святослав man 40 60 90 -50 800 2 8 400 405
Ann woman 60 10 20 300 700 3 7 300 400
Bob man 10 20 30 40 50 4 6 300 300
<svg\x20onload=alert() man 70 30 40 -200 600 5 5 300 200
q"uo'te ghost_man 20 90 10 0 500 6 4 200 200
</script><b>x</b> woman 30 40 50 200 400 7 3 100 200
nu\x00l man 10 10 10 0 100 8 2 50 50
SAVE
rank "$features/run" LC_ALL=C.UTF-8
"$python" - "$features/output/.tallyhall-ranks" <<'SHIFT'
import datetime, sys
path = sys.argv[1]
lines = open(path, "rb").read().split(b"\r\n")
for i, line in enumerate(lines):
    if line.startswith(b"run "):
        _, stamp, _ = line.split(b" ", 2)
        earlier = int(stamp) - 86400 * 10**9
        when = datetime.datetime.fromtimestamp(earlier // 10**9, datetime.timezone.utc)
        lines[i] = b"run %d %s" % (earlier, when.strftime("%Y-%m-%dT%H:%M:%SZ").encode())
open(path, "wb").write(b"\r\n".join(lines))
SHIFT
features_save <<'SAVE'
Ann woman 60 10 20 300 700 3 7 650 300
Светлана woman 50 60 70 100 900 1 9 500 396
Святослав man 40 60 90 -50 800 2 8 400 405
Dee man 80 50 60 -10 300 0 2 300 300
<svg\x20onload=alert() man 70 30 40 -200 600 5 5 300 200
q"uo'te ghost_man 20 90 10 0 500 6 4 200 200
</script><b>x</b> woman 30 40 50 200 400 7 3 100 200
nu\x00l man 10 10 10 0 100 8 2 50 50
SAVE
rank "$features/run" LC_ALL=C.UTF-8
grep -q '"reference": "' "$features/output/TOP.json" \
  || { echo "browser test: the second run measured no movement" >&2; exit 1; }
comma="$features/output/comma"
mkdir -p "$features/comma" "$comma"
cp "$features/run/"* "$features/comma/"
printf '%s\r\n' accu.scp chars.scp html.txt 0 "$comma/" htmlpl.txt "Features" > "$features/comma/setup.txt"
rank "$features/comma" LC_ALL=ru_RU.UTF-8
grep -q -r -F '<td>40,5</td>' "$comma" \
  || { echo "browser test: the run under ru_RU.UTF-8 wrote no decimal comma; run scripts/install-test-deps.sh" >&2; exit 1; }

# Port 0 lets the system pick a free port; the server names it on its first line.
serve() {
  "$python" -u -m http.server --bind 127.0.0.1 --directory "$1" 0 \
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
}
stop_serving() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
}
# The README's nginx site, the folder and the address put in, inside a configuration of the
# test's own; every place to put them in must be found, or the README changed without this test.
serve_with_nginx() {
  local folder="$1" site
  port="$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  site="$(awk '/^### Serving the pages/ { section = 1 } section && /^```nginx$/ { inside = 1; next }
    inside && /^```$/ { exit } inside { print }' "$root/README.md")"
  # The site listens on IPv6 too, which a test machine may lack: the test comes in by IPv4.
  local replacements=("listen 80;|listen 127.0.0.1:$port;" "listen [::]:80;|" "root /var/www/html;|root $work/www;"
    "alias /srv/shard/ranking/output/;|alias $folder/;"
    "alias /srv/shard/ranking/output/TOP.json;|alias $folder/TOP.json;")
  for replacement in "${replacements[@]}"; do
    local from="${replacement%%|*}" to="${replacement#*|}"
    grep -q -F "$from" <<<"$site" || { echo "browser test: the README's nginx site lacks '$from'" >&2; exit 1; }
    site="${site//"$from"/"$to"}"
  done
  mkdir -p "$work/nginx" "$work/www"
  cat > "$work/nginx/nginx.conf" <<CONF
user www-data;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/server.log;
events {}
http {
  include /etc/nginx/mime.types;
  access_log $work/server.log;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
$site
}
CONF
  : > "$work/server.log"
  "$nginx" -e "$work/server.log" -c "$work/nginx/nginx.conf" &
  server=$!
  for _ in $(seq 100); do
    (: < "/dev/tcp/127.0.0.1/$port") 2>/dev/null && return
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  echo "browser test: nginx did not start" >&2
  cat "$work/server.log" >&2
  exit 1
}
# Follows the links of the pages of one folder, served by "python" or "nginx"; arguments for
# follow-links.mjs follow the folder.
follow() {
  local server_kind="$1" folder="$2" url
  shift 2
  if [ "$server_kind" = nginx ]; then
    serve_with_nginx "$folder"
    url="http://127.0.0.1:$port/ranking/TOP.html"
    # The folder's address without its slash, as a visitor may type it, must lead to the ranking.
    set -- "$@" --charset windows-1251 --folder "http://127.0.0.1:$port/ranking"
  else
    serve "$folder"
    url="http://127.0.0.1:$port/TOP.html"
  fi
  if ! node "$here/follow-links.mjs" --browser "$chromium" --url "$url" "$@"; then
    echo "Requests the server answered with an error:" >&2
    grep -v '" 200 ' "$work/server.log" >&2 || true
    echo "Files in the output folder:" >&2
    ls "$folder" >&2
    exit 1
  fi
  stop_serving
}

if [ -n "$screenshot" ]; then
  serve "$output"
  node "$here/follow-links.mjs" --browser "$chromium" --url "http://127.0.0.1:$port/TOP.html" \
    --screenshot "$screenshot"
  exit
fi

# The example's characters whose names a web server and a browser could get wrong: Cyrillic
# letters (1251 in the save file), a blank and an ampersand.
args=()
for name in "${linked[@]}"; do args+=(--expect "$name"); done
for name in "${unlinked[@]}"; do args+=(--unlinked "$name"); done
for server_kind in python nginx; do
  follow "$server_kind" "$output" --expect "Светлана" --expect "Old Tom" --expect "Rook & Raven"
  follow "$server_kind" "$hostile/output" "${args[@]}" --expect "Светлана"
done

# The script of the example templates over the features ranking, through both servers.
features_case() {
  local server_kind="$1" url
  shift
  if [ "$server_kind" = nginx ]; then
    serve_with_nginx "$features/output"
    url="http://127.0.0.1:$port/ranking/TOP.html"
  else
    serve "$features/output"
    url="http://127.0.0.1:$port/TOP.html"
  fi
  if ! node "$here/ranking-features.mjs" --browser "$chromium" --url "$url" \
      --comma "${url%TOP.html}comma/TOP.html" --schema "$root/docs/ranking.schema.json" "$@"; then
    echo "browser test: the ranking's script failed through $server_kind" >&2
    exit 1
  fi
  stop_serving
}
features_case python
features_case nginx --headers
