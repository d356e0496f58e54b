#!/usr/bin/env bash
# The editor as a Windows window program that still answers on the console:
#   wine_console_test.sh EDITOR.exe KIT_MAKER.exe OBJDUMP OUT
# The editor is built for the window subsystem (no console window opens
# when the Start menu starts it); the kit maker stays a console program.
# Started from a console (wine gives the program the Unix terminal or pipe
# as its console; in a terminal and through pipes here), --version and --help print there and end with 0, and a
# wrong option prints its error on standard error and ends with 2. Every run
# has wine-run.sh's time limit.
set -euo pipefail
exe=$1; kitmaker=$2; objdump=$3; out=$4
run="$(cd "$(dirname "$0")" && pwd)/wine-run.sh"
rm -rf "$out"; mkdir -p "$out"
fail=0

subsystem() { "$objdump" -p "$1" | awk '/^Subsystem/ { print $2 }'; }
[ "$(subsystem "$exe")" = 00000002 ] || { echo "$(basename "$exe") is not a window program: subsystem $(subsystem "$exe")"; fail=1; }
[ "$(subsystem "$kitmaker")" = 00000003 ] || { echo "$(basename "$kitmaker") is not a console program: subsystem $(subsystem "$kitmaker")"; fail=1; }

# One start: exit code, standard output and standard error, each to a pipe
# as a terminal would show them.
start() {
  local name=$1; shift
  local rc=0
  bash "$run" 60 "$exe" "$@" >"$out/$name.out" 2>"$out/$name.err" || rc=$?
  echo "$rc" >"$out/$name.rc"
}
start version --version
start help --help
start bad --no-such-option

# Text as the terminal shows it: the program writes in the ANSI code page
# (GBK) to a pipe, in the terminal's UTF-8 through a console.
text() { if iconv -f UTF-8 -t UTF-8 <"$1" >/dev/null 2>&1; then tr -d '\r' <"$1"; else iconv -f GB18030 -t UTF-8 <"$1" | tr -d '\r'; fi; }
version=$(tr -d '\r' <"$out/version.out")
[ "$(cat "$out/version.rc")" = 0 ] && [[ "$version" =~ ^kestovan-theme\ [0-9]+\.[0-9]+ ]] \
  || { echo "--version: exit $(cat "$out/version.rc"), printed '$version'"; fail=1; }
help=$(text "$out/help.out")
[ "$(cat "$out/help.rc")" = 0 ] && grep -q -- '--kit' <<<"$help" && grep -q '用法' <<<"$help" \
  || { echo "--help: exit $(cat "$out/help.rc"), printed:"; echo "$help"; fail=1; }
bad=$(text "$out/bad.err")
[ "$(cat "$out/bad.rc")" = 2 ] && grep -q 'no-such-option' <<<"$bad" && [ ! -s "$out/bad.out" ] \
  || { echo "a wrong option: exit $(cat "$out/bad.rc"), on standard error:"; echo "$bad"; fail=1; }

# The same in a terminal (a pseudo-terminal made by script(1)): the text
# arrives through Wine's console, not a pipe.
rc=0
timeout -k 5 90 script -qec "bash '$run' 60 '$exe' --version" /dev/null >"$out/terminal.raw" 2>&1 </dev/null || rc=$?
# Wine's console draws a space as a cursor step (ESC [ 1 C).
terminal=$(sed -e 's/\x1b\[1C/ /g' -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$out/terminal.raw" | tr -d '\r')
[ "$rc" = 0 ] && [[ "$terminal" =~ kestovan-theme\ [0-9]+\.[0-9]+ ]] \
  || { echo "--version in a terminal: exit $rc, printed '$terminal'"; fail=1; }
[ $fail -eq 0 ] || exit 1
echo "1 passed, 0 failed"
