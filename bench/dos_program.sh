#!/usr/bin/env bash
# The DOS program's figures (run by make bench, after make dos):
#   - the bytes of SCROLLER.COM against the goal of 20,480;
#   - with DOSBox at hand, the slowest processor that keeps the show's pace:
#     the lowest cycles=fixed N at 35 frame-loop passes a second
#     (bench/dos_threshold.sh, a bisection in the PC's own time);
#   - with DOSBox at hand, how long start-up takes to draw the backdrop, in BIOS
#     timer ticks (the emulated PC's own time) at the slowest profile's speed
#     (386SX): BDTIME.COM draws it from the stored runs and from the plain
#     picture, 8 times each.
#
# Usage: bench/dos_program.sh [BUILD_DIR]   (default: build-dos)
# Environment: DOSBOX_CYCLES (default "fixed 3000", the 386SX profile's speed).
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-dos}"
cycles="${DOSBOX_CYCLES:-fixed 3000}"
goal=20480

[ -f "$build/SCROLLER.COM" ] || { echo "dos_program: $build/SCROLLER.COM is missing: run make dos first" >&2; exit 1; }
size=$(stat -c %s "$build/SCROLLER.COM")
verdict="met"
[ "$size" -le "$goal" ] || verdict="NOT met"
echo "== DOS program"
echo "SCROLLER.COM  $size bytes  (goal <= $goal: $verdict)"
if command -v dosbox >/dev/null && [ -f "$build/PACELOG.COM" ]; then
  "$root/bench/dos_threshold.sh" "$build" || echo "(threshold not measured)"
fi

if ! command -v dosbox >/dev/null || [ ! -f "$build/BDTIME.COM" ]; then
  echo "(no dosbox or BDTIME.COM: backdrop drawing time not measured)"
  exit 0
fi
work="$(mktemp -d -t scroller-dos-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c"
cp "$build/BDTIME.COM" "$work/c/"
"$root/platform/dos/dosbox-conf.sh" "$work/c" "$cycles" >"$work/dosbox.conf" <<'AUTOEXEC'
BDTIME.COM > TIME.TXT
EXIT
AUTOEXEC
HOME="$work" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 5 300 dosbox -conf "$work/dosbox.conf" -exit >"$work/dosbox.log" 2>&1 </dev/null
if [ ! -s "$work/c/TIME.TXT" ]; then
  echo "dos_program: BDTIME.COM wrote no figures; DOSBox's log:" >&2
  sed 's/^/  /' "$work/dosbox.log" >&2
  exit 1
fi
echo "backdrop drawing at cycles=$cycles (18.2 ticks a second):"
tr -d '\r' <"$work/c/TIME.TXT" | sed 's/^/  /'
