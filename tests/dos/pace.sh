#!/usr/bin/env bash
# The show's pace in DOSBox at a fixed processor speed, in the emulated PC's own
# time: PACELOG.COM logs every keystroke check (one per frame-loop pass) and
# mode set in timer counts, puts a key in after TICKS timer ticks of script,
# and pace.awk turns the log into figures:
#
#   passes P per_second R fade S
#
# Usage: tests/dos/pace.sh CYCLES [TICKS [BUILD_DIR]]
#   CYCLES  DOSBox's cycles setting for fixed speed, a number (e.g. 8000)
#   TICKS   timer ticks of script before the key (default 110, about 6 s)
# Runs headless (SDL_VIDEODRIVER=dummy); DOSBox's wall time is the show's
# start-up, TICKS and the end of the script, about 12 s.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cycles="${1:?usage: pace.sh CYCLES [TICKS [BUILD_DIR]]}"
ticks="${2:-110}"
build="${3:-$root/build-dos}"

fail() {
  echo "pace: error: $*" >&2
  exit 1
}
command -v dosbox >/dev/null || fail "dosbox not found (Debian package dosbox)"
for program in PACELOG SCROLLER; do
  [ -f "$build/$program.COM" ] || fail "$build/$program.COM is missing: run make dos first"
done

work="$(mktemp -d -t scroller-pace.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c"
cp "$build"/{PACELOG,SCROLLER}.COM "$work/c/"
"$root/platform/dos/dosbox-conf.sh" "$work/c" "fixed $cycles" >"$work/dosbox.conf" <<AUTOEXEC
PACELOG.COM $ticks
SCROLLER.COM > OUT.TXT
PACELOG.COM > PACE.LOG
EXIT
AUTOEXEC
HOME="$work" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 5 180 dosbox -conf "$work/dosbox.conf" -exit >"$work/dosbox.log" 2>&1 </dev/null
[ -s "$work/c/PACE.LOG" ] || fail "no pace log written at cycles $cycles; DOSBox's log: $(cat "$work/dosbox.log")"
od -An -v -tu2 -w8 "$work/c/PACE.LOG" | awk -f "$root/tests/dos/pace.awk"
