#!/usr/bin/env bash
# A program of its own in DOSBox, without a display or sound: with a keystroke
# put into the BIOS buffer first (PUTKEY.COM), the program runs with its
# standard output redirected, must return to DOS, and must have written a line
# that matches LINE (an extended regular expression; the line ends in CR LF).
#
# Usage: tests/dos/program.sh PROGRAM.COM LINE [BUILD_DIR]
#   (BUILD_DIR holds PUTKEY.COM; default build-dos, made by make dos)
# Environment: DOS_PROGRAM_TIMEOUT (seconds, default 60).
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
program="$1"
line="$2"
build="${3:-$root/build-dos}"
limit="${DOS_PROGRAM_TIMEOUT:-60}"
name="$(basename "$program")"

die() {
  echo "program: error: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}

command -v dosbox >/dev/null || die "dosbox not found (Debian package dosbox; 'make dos' installs it)"
[ -f "$program" ] || die "$program is missing"
[ -f "$build/PUTKEY.COM" ] || die "$build/PUTKEY.COM is missing: run make dos first"

work="$(mktemp -d -t mx-dos-program.XXXXXX)"
trap 'rm -rf "$work"' EXIT
drive="$work/c"
mkdir -p "$drive"
cp "$build/PUTKEY.COM" "$program" "$drive/"

"$root/platform/dos/dosbox-conf.sh" "$drive" max >"$work/dosbox.conf" <<AUTOEXEC
PUTKEY.COM
$name > OUT.TXT
ECHO done > DONE.TXT
EXIT
AUTOEXEC

echo "== DOSBox: PUTKEY.COM, $name > OUT.TXT (limit ${limit} s)"
HOME="$work" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 5 "$limit" dosbox -conf "$work/dosbox.conf" -exit >"$work/dosbox.log" 2>&1 </dev/null
status=$?

passed=0
failed=0
pass() {
  echo "ok   $1"
  passed=$((passed + 1))
}
fail() {
  echo "FAIL $1"
  failed=$((failed + 1))
}

if [ "$status" -eq 0 ] && [ -f "$drive/DONE.TXT" ]; then
  pass "$name returned to DOS and DOSBox ran to its end"
else
  fail "$name did not return to DOS within $limit s (DOSBox status $status); DOSBox's log:"
  sed 's/^/     /' "$work/dosbox.log"
fi
if [ -f "$drive/OUT.TXT" ] && grep -Eq "${line}"$'\r$' "$drive/OUT.TXT"; then
  pass "$name printed its line: $(tr -d '\r' <"$drive/OUT.TXT" | head -1)"
else
  fail "$name did not print a line matching /$line/; its output:"
  if [ -f "$drive/OUT.TXT" ]; then od -c "$drive/OUT.TXT" | head -10 | sed 's/^/     /'; else echo "     (none)"; fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
