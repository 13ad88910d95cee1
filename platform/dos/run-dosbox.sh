#!/usr/bin/env bash
# Plays a DOS program in DOSBox, in a window (make run-dos: the show; the
# target NAME_dosbox of mx_add_program: that program). The program's folder is
# drive C:; when the program has ended, its output is at the DOS prompt, and
# EXIT closes DOSBox.
#
# Usage: platform/dos/run-dosbox.sh [PROGRAM.COM]   (default: build-dos/SCROLLER.COM)
# Environment: DOSBOX_CYCLES, the emulated processor's speed. The default,
# fixed 8000 instructions a millisecond, is the host runner's default machine
# (a 386DX at 33 MHz, --machine 386), which keeps the show's pace of 35
# frame-loop passes a second. "fixed 3000" (--machine 386sx) is the slowest
# that keeps it (from about 2980 on; below, the show drops frames); "max"
# shows what a fast processor makes of it: the letters are erased before the
# beam reaches them and flicker. A program of one's own is timed here as on a
# real PC: its own computation costs time too.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
program="${1:-$here/../../build-dos/SCROLLER.COM}"

fail() {
  echo "error: $*" >&2
  exit 1
}

command -v dosbox >/dev/null || fail "dosbox not found (Debian package dosbox)"
[ -f "$program" ] || fail "$program is missing: build it first (make dos, or the target NAME_dos)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
  fail "DOSBox needs a display"
fi

work="$(mktemp -d -t mx-dosbox-run.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c"
name="$(basename "$program")"
cp "$program" "$work/c/"

echo "$name" | "$here/dosbox-conf.sh" "$work/c" "${DOSBOX_CYCLES:-fixed 8000}" >"$work/dosbox.conf"

dosbox -conf "$work/dosbox.conf"
