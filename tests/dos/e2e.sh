#!/usr/bin/env bash
# End-to-end test of the DOS programs in DOSBox, without a display or sound.
#
# In one DOSBox session, in a temporary directory mounted as C:
#   1. BCHECK.COM > BCHECK.TXT   checks every platform.h call of the DOS backend
#                                and ends by pc_abort(3): its status goes to BSTATUS.TXT
#   2. PUTKEY.COM                puts a keystroke into the BIOS keyboard buffer
#   3. SCROLLER.COM > OUT.TXT    the show: with a key waiting it shows each page
#                                for one frame, fades out and prints the banner
#   4. KEYCHK.COM > KEY.TXT      tells whether the keystroke is still waiting
# DOSBox leaves after the last command (-exit, and EXIT), or the time limit ends it.
#
# Usage: tests/dos/e2e.sh [BUILD_DIR]   (default: build-dos, made by make dos)
# Environment: DOS_E2E_TIMEOUT (seconds, default 60), DOS_E2E_KEEP=1 keeps the directory.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-dos}"
limit="${DOS_E2E_TIMEOUT:-60}"

die() {
  echo "e2e: error: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}

command -v dosbox >/dev/null || die "dosbox not found (Debian package dosbox; 'make dos' installs it)"
for program in BCHECK PUTKEY SCROLLER KEYCHK; do
  [ -f "$build/$program.COM" ] || die "$build/$program.COM is missing: run make dos first"
done

work="$(mktemp -d -t scroller-dos-e2e.XXXXXX)"
if [ "${DOS_E2E_KEEP:-0}" = 1 ]; then
  echo "e2e: keeping $work"
else
  trap 'rm -rf "$work"' EXIT
fi
drive="$work/c"
mkdir -p "$drive"
cp "$build"/{BCHECK,PUTKEY,SCROLLER,KEYCHK}.COM "$drive/"

"$root/platform/dos/dosbox-conf.sh" "$drive" max >"$work/dosbox.conf" <<'AUTOEXEC'
BCHECK.COM > BCHECK.TXT
IF ERRORLEVEL 4 GOTO bcheck_other
IF ERRORLEVEL 3 GOTO bcheck_3
:bcheck_other
ECHO other > BSTATUS.TXT
GOTO show
:bcheck_3
ECHO 3 > BSTATUS.TXT
:show
PUTKEY.COM
SCROLLER.COM > OUT.TXT
KEYCHK.COM > KEY.TXT
EXIT
AUTOEXEC

echo "== DOSBox: BCHECK.COM, PUTKEY.COM, SCROLLER.COM > OUT.TXT, KEYCHK.COM (limit ${limit} s)"
started=$(date +%s%N)
HOME="$work" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 5 "$limit" dosbox -conf "$work/dosbox.conf" -exit \
  >"$work/dosbox.log" 2>&1 </dev/null
status=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "   DOSBox ran $((elapsed_ms / 1000)).$(printf %03d $((elapsed_ms % 1000))) s, exit status $status"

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
# show FILE: the file's bytes, escaped, for a failure message.
show() {
  if [ -f "$1" ]; then od -c "$1" | head -20 | sed 's/^/     /'; else echo "     ($(basename "$1") was not written)"; fi
}

if [ "$status" -eq 0 ]; then
  pass "DOSBox ran to its end"
else
  fail "DOSBox did not end by itself within $limit s (status $status); its log:"
  sed 's/^/     /' "$work/dosbox.log"
fi

# The backend check: every line "ok", the last one its summary, CR LF line ends,
# the redirected output complete past its 512-byte buffer, status 3 from pc_abort.
report="$drive/BCHECK.TXT"
if [ -f "$report" ] && ! grep -q '^FAIL' "$report" && grep -q $'^all checks passed\r$' "$report"; then
  pass "BCHECK.COM: every check of the DOS backend passed"
else
  fail "BCHECK.COM: a check of the DOS backend failed:"
  if [ -f "$report" ]; then grep -v '^ok' "$report" | sed 's/^/     /'; else show "$report"; fi
fi
expected_lines="$work/bcheck-lines"
{
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    printf '0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz\r\n'
  done
  printf 'two\r\n\r\nlines\r\n'
} >"$expected_lines"
if [ -f "$report" ] && ! grep -qv $'\r$' "$report" &&
  sed -n '/^0123/,/^lines/p' "$report" | cmp -s "$expected_lines" -; then
  pass "BCHECK.COM: redirected output complete, every line ends in CR LF"
else
  fail "BCHECK.COM: redirected output incomplete or with bare line feeds"
fi
if [ -f "$drive/BSTATUS.TXT" ] && [ "$(tr -d '\r\n ' <"$drive/BSTATUS.TXT")" = 3 ]; then
  pass "BCHECK.COM: pc_abort(3) ended it with status 3"
else
  fail "BCHECK.COM: exit status not 3:"
  show "$drive/BSTATUS.TXT"
fi

# The show's banner: the three texts of the exit handler, LF turned into CR LF.
expected_banner="$work/banner"
printf 'ZEVAZ invite you to the first RIDEDUR PC party\r\n\r\n\b**************** ZOREZEZI RUZUZ ORID *************************\r\n\r\n          See you in ZIZORAVU, 24-26th March!\r\n' \
  >"$expected_banner"
if [ -f "$drive/OUT.TXT" ] && cmp -s "$expected_banner" "$drive/OUT.TXT"; then
  pass "SCROLLER.COM: standard output holds the banner byte for byte"
else
  fail "SCROLLER.COM: standard output is not the banner. Expected:"
  show "$expected_banner"
  echo "     Got:"
  show "$drive/OUT.TXT"
fi

# KEYCHK.COM ran only if the show returned to DOS.
key="$drive/KEY.TXT"
if [ -f "$key" ]; then
  pass "SCROLLER.COM returned to DOS (the next program ran)"
  if [ "$(cat "$key")" = $'KEY WAITING\r' ]; then
    pass "SCROLLER.COM left the key in the keyboard buffer"
  else
    fail "SCROLLER.COM took the key out of the keyboard buffer:"
    show "$key"
  fi
else
  fail "SCROLLER.COM did not return to DOS (KEYCHK.COM never ran)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
