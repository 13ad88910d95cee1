#!/usr/bin/env bash
# The slowest processor on which SCROLLER.COM keeps the show's pace: the lowest
# DOSBox cycles=fixed N at which the first page runs at 35 frame-loop passes a
# second, found by bisection. Each step plays the show in DOSBox headless and
# measures its pace in the PC's own time with the calibration test's tools
# (tests/dos/pace.sh: PACELOG.COM's timer counts), so a busy host changes the
# wall time of a run, not its figures. bench/dos_program.sh prints it beside
# the bytes of SCROLLER.COM (make bench).
#
# Usage: bench/dos_threshold.sh [BUILD_DIR]   (default: build-dos)
# Environment: THRESHOLD_LOW, THRESHOLD_HIGH (the bracket, default 2000 and
# 8000 cycles), THRESHOLD_STEP (the resolution, default 10).
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-dos}"
low="${THRESHOLD_LOW:-2000}"
high="${THRESHOLD_HIGH:-8000}"
step="${THRESHOLD_STEP:-10}"
ticks=60          # about 3.3 s of the first page, the longest (48 letters)
show_pace=35.0    # one pass every two refreshes: 35.04 a second

fail() {
  echo "dos_threshold: $*" >&2
  exit 1
}
command -v dosbox >/dev/null || fail "dosbox not found (Debian package dosbox)"
[ -f "$build/SCROLLER.COM" ] || fail "$build/SCROLLER.COM is missing: run make dos first"

# pace CYCLES: the passes a second at that speed.
pace() {
  "$root/tests/dos/pace.sh" "$1" "$ticks" "$build" | awk '{ for (i = 1; i < NF; i++) if ($i == "per_second") print $(i + 1) }'
}
keeps() { awk -v r="$1" -v p="$show_pace" 'BEGIN { exit !(r >= p) }'; }

echo "threshold of the show's pace in DOSBox (bisection, $ticks ticks of script a run):"
rate_high=$(pace "$high")
[ -n "$rate_high" ] || fail "no pace measured at cycles $high"
keeps "$rate_high" || fail "cycles $high does not keep the pace ($rate_high passes a second): raise THRESHOLD_HIGH"
rate_low=$(pace "$low")
[ -n "$rate_low" ] || fail "no pace measured at cycles $low"
! keeps "$rate_low" || fail "cycles $low keeps the pace already: lower THRESHOLD_LOW"
echo "  cycles $high: $rate_high passes a second; cycles $low: $rate_low"
while [ $((high - low)) -gt "$step" ]; do
  middle=$(((low + high) / 2))
  rate=$(pace "$middle")
  [ -n "$rate" ] || fail "no pace measured at cycles $middle"
  echo "  cycles $middle: $rate passes a second"
  if keeps "$rate"; then high=$middle; rate_high=$rate; else low=$middle; rate_low=$rate; fi
done

echo "threshold     cycles=fixed $high keeps the pace ($rate_high passes a second; $low: $rate_low)"
