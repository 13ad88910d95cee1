#!/usr/bin/env bash
# Plays the show in DOSBox, in a window (make run-dos). Press a key to end it
# after the script's run under way; the banner is then at the DOS prompt, and
# EXIT closes DOSBox.
#
# Usage: platform/dos/run-dosbox.sh [BUILD_DIR]   (default: build-dos)
# Environment: DOSBOX_CYCLES, the emulated processor's speed. The default,
# fixed 8000 instructions a millisecond, is the host program's default machine
# (a 386DX at 33 MHz, scroller --machine 386), which keeps the show's pace of
# 35 frame-loop passes a second. "fixed 3000" (--machine 386sx) is the slowest
# that keeps it (from about 2980 on; below, the show drops frames); "max"
# shows what a fast processor makes of it: the letters are erased before the
# beam reaches them and flicker.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-dos}"

fail() {
  echo "error: $*" >&2
  exit 1
}

command -v dosbox >/dev/null || fail "dosbox not found (Debian package dosbox; 'make dos' installs it)"
[ -f "$build/SCROLLER.COM" ] || fail "$build/SCROLLER.COM is missing: run platform/dos/build.sh (make dos) first"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
  fail "DOSBox needs a display; without one, tests/dos/e2e.sh runs the program headless"
fi

work="$(mktemp -d -t scroller-dos-run.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c"
cp "$build/SCROLLER.COM" "$work/c/"

"$root/platform/dos/dosbox-conf.sh" "$work/c" "${DOSBOX_CYCLES:-fixed 8000}" >"$work/dosbox.conf" <<'AUTOEXEC'
SCROLLER.COM
AUTOEXEC

dosbox -conf "$work/dosbox.conf"
