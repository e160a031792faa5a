#!/usr/bin/env bash
# tallyhall-run's contract, end to end, as cron or the Task Scheduler sees it: exit statuses, the
# lines on standard error, -C, --help, --version, an unknown option, names in code page 1251 and
# the Russian decimal separator.
#
# Usage: contract_test.sh PROGRAM [ARGUMENT...]
#   The command that starts tallyhall-run, e.g. build/bin/tallyhall-run, or
#   "wine build-windows/bin/tallyhall-run.exe". With TALLYHALL set to the Tallyhall window program,
#   the pages are also compared with those of its run without a display in the same folder.
set -uo pipefail
program=("$@")
[ ${#program[@]} -gt 0 ] || { echo "usage: $0 PROGRAM [ARGUMENT...]" >&2; exit 2; }

# A Windows program, run under Wine, ends its lines in CR LF and writes its lines to a file or pipe
# in code page 1251, whatever the machine's code page. Wine takes that code page from the locale:
# Russian (1251), the operators' own, unless TALLY_WINE_LOCALE names another, such as C.UTF-8 for
# an English Windows (1252).
windows=0
for word in "${program[@]}"; do [[ "$word" == *.exe ]] && windows=1; done
if [ "$windows" -eq 1 ]; then
    export LC_ALL="${TALLY_WINE_LOCALE:-ru_RU.UTF-8}" LANG="${TALLY_WINE_LOCALE:-ru_RU.UTF-8}"
fi

failures=0
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_eq() { [ "$2" == "$3" ] || fail "$1: expected [$3], got [$2]"; }
# Line n of a text.
line_of() { printf '%s\n' "$1" | sed -n "$2p"; }
# A failure's lines: the first as the error box words it, then two blanks and the reason.
expect_failure_lines() {
    local what="$1" text="$2" first="$3" line="$4"
    expect_eq "$what: the message" "$(line_of "$text" "$line")" "$first"
    line_of "$text" $((line + 1)) | LC_ALL=C grep -q '^  [^ ]' \
        || fail "$what: no reason after the message, got [$text]"
}

# Every line followed by CR LF, as the programs write lists.
crlf() { printf '%s\r\n' "$@"; }
# Code page 1251 bytes of a UTF-8 text.
cp1251() { printf '%s' "$1" | iconv -f UTF-8 -t CP1251; }

# A complete working directory: two characters, Ann and a Cyrillic one, all columns, two skills
# shown, the skill pages on, output into out/.
make_folder() {
    local dir="$1" out="${2:-out/}"
    mkdir -p "$dir"
    crlf "accu.scp" "chars.scp" "html.txt" "1" "$out" "htmlpl.txt" "" > "$dir/setup.txt"
    crlf STR DEX INT KARMA FAME DEATHS KILLS CHAR "SKILL SUM" "SKILL GM" STR skill > "$dir/top.cfg"
    {
        crlf Alchemy Anatomy
        for _ in $(seq 48); do crlf -; done
    } > "$dir/skill.cfg"
    : > "$dir/ignore.txt"
    crlf "<html><body><table>" > "$dir/html.txt"
    crlf "<html><body><table>" > "$dir/htmlpl.txt"
    : > "$dir/accu.scp"
    {
        crlf "[WORLDCHAR c_man]" "SERIAL=1" "P=1" "NAME=Ann" "STR=5" "Alchemy=567" "Anatomy=1000"
        for i in $(seq 80); do crlf "TIMER=$i"; done
        crlf "[WORLDCHAR c_woman]" "SERIAL=2" "P=2"
        printf 'NAME=%s\r\n' "$(cp1251 Светлана)"
        crlf "STR=7" "[EOF]"
    } > "$dir/chars.scp"
    touch -d '1 hour ago' "$dir/accu.scp" "$dir/chars.scp"
    mkdir -p "$dir/out"
}

# Runs the program; fills status, out and err.
run() {
    local stdout_file="$scratch/.stdout" stderr_file="$scratch/.stderr"
    # Saves as a game server leaves them, finished long ago: a save changed a moment before a run
    # makes the run wait a second for a writer that may go on with it.
    find "$scratch" -name '*.scp' -exec touch -d '1 hour ago' {} +
    "${program[@]}" "$@" > "$stdout_file" 2> "$stderr_file"
    status=$?
    out="$(program_lines < "$stdout_file")"
    # Wine may add its own diagnostics; only the program's lines count.
    err="$(grep -av '^[0-9a-f]*:\(err\|fixme\|warn\):' "$stderr_file" | program_lines)"
}

# The lines a program printed, each ended by a plain line break.
program_lines() {
    if [ "$windows" -eq 1 ]; then sed 's/\r$//'; else cat; fi
}

# A message line as the program writes it: in UTF-8 on POSIX, in the ANSI code page (1251) on
# Windows when the standard error is not a console.
message() {
    if [ "$windows" -eq 1 ]; then cp1251 "$1"; else printf '%s' "$1"; fi
}

# Runs the program in a folder.
run_in() {
    local dir="$1"
    shift
    pushd "$dir" > /dev/null || return
    run "$@"
    popd > /dev/null || return
}

# 1. A completed run prints nothing and exits 0, whatever the automatic switch says.
make_folder "$scratch/plain"
run_in "$scratch/plain"
expect_eq "completed run: status" "$status" 0
expect_eq "completed run: standard error" "$err" ""
expect_eq "completed run: standard output" "$out" ""
[ -f "$scratch/plain/out/TOP.html" ] || fail "completed run: no TOP.html"
[ -f "$scratch/plain/out/Ann.html" ] || fail "completed run: no Ann.html"
[ -f "$scratch/plain/out/Светлана.html" ] || fail "a 1251 name: no page named in UTF-8"
grep -q 'href="TOP.html"' "$scratch/plain/out/Ann.html" || fail "the link back does not name TOP.html"

# 2. -C DIR runs in DIR.
make_folder "$scratch/elsewhere"
run -C "$scratch/elsewhere"
expect_eq "-C: status" "$status" 0
[ -f "$scratch/elsewhere/out/TOP.html" ] || fail "-C: no TOP.html in DIR"
make_folder "$scratch/Рейтинг сервера"
run -C "$scratch/Рейтинг сервера"
expect_eq "-C to a Cyrillic folder: status" "$status" 0
[ -f "$scratch/Рейтинг сервера/out/TOP.html" ] || fail "-C to a Cyrillic folder: no TOP.html"
run -C "$scratch/no such folder"
expect_eq "-C to a missing folder: status" "$status" 1
expect_eq "-C to a missing folder: one line" "$(printf '%s\n' "$err" | wc -l)" 1
if [ "$windows" -eq 1 ]; then
    # -C "C:\Shard\ranking\", a folder quoted with its trailing backslash, gives the program
    # C:\Shard\ranking" (the command line reads \" as a quote).
    make_folder "$scratch/quoted"
    run -C "$(winepath -w "$scratch/quoted")\""
    expect_eq "-C to a quoted folder with its trailing backslash: status" "$status" 0
    [ -f "$scratch/quoted/out/TOP.html" ] || fail "-C to a quoted folder with its trailing backslash: no TOP.html"
    # A name 1251 cannot hold is no name of this system's settings.
    mkdir -p "$scratch/日本"
    run -C "$scratch/日本"
    expect_eq "-C to a folder 1251 cannot hold: status" "$status" 1
    [[ "$err" == "tallyhall-run: cannot change to directory "*"code page 1251 lacks"* ]] \
        || fail "-C to a folder 1251 cannot hold: printed [$err]"
else
    echo "skipped: -C with a trailing quote and with a name 1251 cannot hold (Windows' command line only)"
fi

# 3. A failed run: one line, the error box's text, status 1, and no page.
make_folder "$scratch/empty"
crlf "nothing to rank" "[EOF]" > "$scratch/empty/chars.scp"
run_in "$scratch/empty"
expect_eq "failed run: status" "$status" 1
expect_failure_lines "failed run" "$err" "tallyhall-run: Value must be between 1 and 2147483647." 1
[ -z "$(ls -A "$scratch/empty/out")" ] || fail "failed run: pages written"

# 4. A start-up error followed by a completed run exits 0; the line still tells.
make_folder "$scratch/startup"
crlf STR DEX INT KARMA FAME DEATHS KILLS CHAR "SKILL SUM" "SKILL GM" STR - > "$scratch/startup/top.cfg"
rm "$scratch/startup/htmlpl.txt"
run_in "$scratch/startup"
expect_eq "start-up error, completed run: status" "$status" 0
expect_failure_lines "start-up error, completed run" "$err" "tallyhall-run: Cannot open file htmlpl.txt." 1
expect_eq "start-up error, completed run: two lines" "$(printf '%s\n' "$err" | wc -l)" 2
[ -f "$scratch/startup/out/TOP.html" ] || fail "start-up error, completed run: no TOP.html"

# 5. Names in code page 1251: an output folder and a missing template, named in UTF-8 on disk and
#    on standard error.
make_folder "$scratch/russian" "$(cp1251 Вывод)/"
mkdir -p "$scratch/russian/Вывод"
run_in "$scratch/russian"
expect_eq "1251 output folder: status" "$status" 0
[ -f "$scratch/russian/Вывод/Светлана.html" ] || fail "1251 output folder: page not in Вывод/"
{
    crlf "accu.scp" "chars.scp"
    printf '%s\r\n' "$(cp1251 шаблон.txt)"
    crlf "1" "out/" "htmlpl.txt" ""
} > "$scratch/russian/setup.txt"
run_in "$scratch/russian"
expect_failure_lines "1251 name on standard error, start-up" "$err" \
    "$(message 'tallyhall-run: Cannot open file шаблон.txt.')" 1
expect_failure_lines "1251 name on standard error, the run" "$err" \
    "$(message 'tallyhall-run: Cannot open file шаблон.txt.')" 3
expect_eq "1251 name on standard error: four lines" "$(printf '%s\n' "$err" | wc -l)" 4

# 6. The decimal separator of the user's settings: a comma under Russian ones.
make_folder "$scratch/comma"
LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 run_in "$scratch/comma"
grep -q '<td>56,7</td>' "$scratch/comma/out/Ann.html" || fail "Russian settings: no comma in 56,7"
make_folder "$scratch/point"
# Wine names files in the locale's character set, which "C" gives no Cyrillic letters.
point_locale=C
[ "$windows" -eq 0 ] || point_locale=C.UTF-8
LC_ALL=$point_locale LANG=$point_locale run_in "$scratch/point"
grep -q '<td>56.7</td>' "$scratch/point/out/Ann.html" || fail "C settings: no point in 56.7"

# 7. --help and --version on standard output; an unknown option: one line with the usage, 2.
run --help
expect_eq "--help: status" "$status" 0
[[ "$out" == "Usage: tallyhall-run "* ]] || fail "--help: no usage on standard output"
run --version
expect_eq "--version: status" "$status" 0
[[ "$out" =~ ^tallyhall-run\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: printed [$out]"
run --no-such-option
expect_eq "unknown option: status" "$status" 2
expect_eq "unknown option: standard output" "$out" ""
[[ "$err" == "tallyhall-run: "*"--no-such-option"*"usage: tallyhall-run "* ]] \
    || fail "unknown option: printed [$err]"
expect_eq "unknown option: one line" "$(printf '%s\n' "$err" | wc -l)" 1
# What the command line gives is echoed with the control characters a terminal would obey escaped,
# as a name of the save file is.
run "--no-such-$(printf '\033')[31m"
[[ "$err" == "tallyhall-run: unknown option '--no-such-\x1B[31m'"* ]] \
    || fail "unknown option with a control character: printed [$err]"
run -C "$scratch/bell$(printf '\a')"
[[ "$err" == "tallyhall-run: cannot change to directory "*"bell\x07"* ]] \
    || fail "-C to a folder with a control character: printed [$err]"
if [ "$windows" -eq 0 ]; then
    run "unexpected$(printf '\377')"
    [[ "$err" == "tallyhall-run: unexpected argument 'unexpected\xFF'"* ]] \
        || fail "an argument that is no UTF-8: printed [$err]"
fi

# 8. The window program without a display writes the same bytes in the same folder, under English
#    and under Russian settings alike.
if [ -n "${TALLYHALL:-}" ]; then
    for locale in C ru_RU.UTF-8; do
        make_folder "$scratch/window-$locale"
        sed -i '4s/^1\r$/0\r/' "$scratch/window-$locale/setup.txt"
        (cd "$scratch/window-$locale" &&
            env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL="$locale" "$TALLYHALL")
        mv "$scratch/window-$locale/out" "$scratch/window-$locale/out-window"
        mkdir "$scratch/window-$locale/out"
        LC_ALL="$locale" run_in "$scratch/window-$locale"
        diff -r "$scratch/window-$locale/out-window" "$scratch/window-$locale/out" > /dev/null \
            || fail "$locale: tallyhall-run and Tallyhall wrote different pages"
    done
fi

# 10. --log keeps the lines in tallyhall-run.log in the folder it runs in, as the Task Scheduler
#     keeps none: UTF-8 after one byte order mark, CR LF, each line after the local date and time,
#     each run ended by its exit status; past its limit the log becomes tallyhall-run.old.log.
make_folder "$scratch/logged"
log="$scratch/logged/tallyhall-run.log"
stamp='[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] '
# The log's lines without the byte order mark, the stamps and the line ends.
logged() { sed '1s/^\xEF\xBB\xBF//; s/\r$//' "$log" | sed "s/^$stamp//"; }
run -C "$scratch/logged" --log
expect_eq "--log, completed run: status" "$status" 0
expect_eq "--log, completed run: standard error" "$err" ""
expect_eq "--log, completed run: its line" "$(logged)" "tallyhall-run: exit status 0"
sed -i "3s/.*/$(cp1251 шаблон.txt)\r/" "$scratch/logged/setup.txt"
run -C "$scratch/logged" --log
expect_eq "--log, failed run: status" "$status" 1
expect_failure_lines "--log, failed run on standard error" "$err" \
    "$(message 'tallyhall-run: Cannot open file шаблон.txt.')" 1
expect_eq "--log: one byte order mark" "$(head -c 3 "$log" | od -An -tx1 | tr -d ' ')" efbbbf
expect_eq "--log: the byte order mark once" "$(grep -c $'\xEF\xBB\xBF' "$log")" 1
unstamped="$(sed '1s/^\xEF\xBB\xBF//' "$log" | grep -v "^$stamp")"
expect_eq "--log: lines without date and time" "$unstamped" ""
[ "$(grep -c $'\r$' "$log")" -eq "$(wc -l < "$log")" ] || fail "--log: lines not ended by CR LF"
# The template is missed at start-up and again by the run; the Cyrillic name in UTF-8.
expect_eq "--log, failed run: the message" "$(logged | sed -n 2p)" \
    "tallyhall-run: Cannot open file шаблон.txt."
logged | sed -n 3p | grep -q '^  [^ ]' || fail "--log: no reason line, got [$(logged)]"
expect_eq "--log, failed run: its status last" "$(logged | tail -n 1)" "tallyhall-run: exit status 1"
# Past its limit, the next run moves it aside and begins a new one.
{
    printf '\xEF\xBB\xBF'
    for i in $(seq 30000); do printf '2027-01-01 00:00:00 tallyhall-run: former line %s\r\n' "$i"; done
} > "$log"
run -C "$scratch/logged" --log
[ "$(tail -n 1 "$scratch/logged/tallyhall-run.old.log" | tr -d '\r')" = \
    "2027-01-01 00:00:00 tallyhall-run: former line 30000" ] || fail "--log: the old log is not kept"
expect_eq "--log, new log: byte order mark" "$(head -c 3 "$log" | od -An -tx1 | tr -d ' ')" efbbbf
expect_eq "--log, new log: only the last run" "$(logged | grep -c 'former line')" 0
expect_eq "--log, new log: its status" "$(logged | tail -n 1)" "tallyhall-run: exit status 1"

# 9. The program needs nothing but the C++ runtime: no Qt, no desktop library.
if command -v ldd > /dev/null && ldd "${program[-1]}" > "$scratch/.libraries" 2>&1; then
    if grep -q -i -E 'libQt|libX|libGL|xcb' "$scratch/.libraries"; then
        fail "tallyhall-run loads a desktop library: $(grep -i -E 'libQt|libX|libGL|xcb' "$scratch/.libraries" | tr -s ' \t' ' ')"
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "tallyhall-run contract: all checks passed"
