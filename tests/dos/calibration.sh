#!/usr/bin/env bash
# The emulated machines against DOSBox: for each machine profile that DOSBox
# runs in real time, and for a speed just below the one where the show keeps
# its pace, the show's frame-loop passes a second over the first seconds of
# the script and the length of its closing fade-out, measured in DOSBox at
# cycles=fixed N and on the emulated PC of N instructions a millisecond, both
# in the PC's own time (timer counts, see pacelog.S and tools/pace.cpp):
#   - the passes a second agree within 3%;
#   - the fade-out lasts as many refreshes (within 2: its steps take as many
#     refreshes each);
#   - the slowest machine (the 386SX), the default one and make run-dos's
#     DOSBox keep 35 passes a second; 97% of the slowest machine's speed
#     does not (the pace holds from about 2,980 instructions a millisecond).
# The DOSBox runs go side by side, headless (SDL_VIDEODRIVER=dummy).
#
# Usage: tests/dos/calibration.sh [PACE_TOOL [BUILD_DIR]]
#   (defaults: build/tools/pace, build-dos)
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
pace="${1:-$root/build/tools/pace}"
build="${2:-$root/build-dos}"
ticks=60                  # about 3.3 s of script
refresh_hz=70.086         # the show's mode: 25.175 MHz / (800 x 449)
show_pace=35.0            # one pass every two refreshes: 35.04 a second

die() {
  echo "calibration: error: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}
[ -x "$pace" ] || die "$pace is missing: build the host program first (make build)"
command -v dosbox >/dev/null || die "dosbox not found (Debian package dosbox)"

# The profiles DOSBox can run in real time, their cycles from the host's own list.
mapfile -t profiles < <("$pace" --profiles | awk '$2 <= 30000')
[ ${#profiles[@]} -ge 3 ] || die "fewer than three machine profiles to compare"
default_cycles=$("$pace" --profiles | awk '$3 == "default" { print $2 }')
run_dos_cycles=$(sed -n 's/.*DOSBOX_CYCLES:-fixed \([0-9]*\).*/\1/p' "$root/platform/dos/run-dosbox.sh" | head -1)
[ -n "$default_cycles" ] && [ -n "$run_dos_cycles" ] || die "no default cycles found"
slowest_cycles=$("$pace" --profiles | awk 'NR == 1 || $2 < min { min = $2 } END { print min }')
# Just below the pace: a speed a little under the slowest machine's, which no
# longer keeps it.
below=$(("$slowest_cycles" * 97 / 100))

work="$(mktemp -d -t scroller-calibration.XXXXXX)"
trap 'rm -rf "$work"' EXIT
settings=()
for line in "${profiles[@]}"; do settings+=("$(echo "$line" | awk '{ print $2 }')"); done
settings+=("$below")
[ "$run_dos_cycles" = "$default_cycles" ] || settings+=("$run_dos_cycles")

echo "== Pace against DOSBox: cycles ${settings[*]} ($ticks ticks of script each)"
for cycles in "${settings[@]}"; do
  "$root/tests/dos/pace.sh" "$cycles" "$ticks" "$build" >"$work/dosbox-$cycles" 2>"$work/dosbox-$cycles.err" &
  "$pace" "$cycles" "$ticks" >"$work/host-$cycles.log" &&
    od -An -v -tu2 -w8 "$work/host-$cycles.log" | awk -f "$root/tests/dos/pace.awk" >"$work/host-$cycles"
done
wait

passed=0
failed=0
check() {  # check NAME CONDITION-TEXT RESULT(0/1)
  if [ "$3" -eq 0 ]; then
    echo "ok   $1"
    passed=$((passed + 1))
  else
    echo "FAIL $1 ($2)"
    failed=$((failed + 1))
  fi
}
field() { awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }' "$1"; }

for cycles in "${settings[@]}"; do
  if [ ! -s "$work/dosbox-$cycles" ] || [ ! -s "$work/host-$cycles" ]; then
    check "cycles $cycles measured" "$(cat "$work/dosbox-$cycles.err")" 1
    continue
  fi
  d_rate=$(field "$work/dosbox-$cycles" per_second)
  h_rate=$(field "$work/host-$cycles" per_second)
  d_fade=$(field "$work/dosbox-$cycles" fade)
  h_fade=$(field "$work/host-$cycles" fade)
  awk -v d="$d_rate" -v h="$h_rate" 'BEGIN { exit !((h - d) / d <= 0.03 && (d - h) / d <= 0.03) }'
  check "cycles $cycles: $h_rate passes a second on the emulated PC, $d_rate in DOSBox" "more than 3% apart" $?
  awk -v d="$d_fade" -v h="$h_fade" -v hz="$refresh_hz" 'BEGIN { x = (h - d) * hz; exit !(x < 2 && x > -2) }'
  check "cycles $cycles: fade-out over $h_fade s on the emulated PC, $d_fade s in DOSBox" \
    "more than 2 refreshes apart" $?
done
h_slowest=$(field "$work/host-$slowest_cycles" per_second)
d_slowest=$(field "$work/dosbox-$slowest_cycles" per_second)
awk -v h="${h_slowest:-0}" -v d="${d_slowest:-0}" -v p="$show_pace" 'BEGIN { exit !(h >= p && d >= p) }'
check "the slowest machine (cycles $slowest_cycles) keeps the show's pace: ${h_slowest:-?} passes a second on the emulated PC, ${d_slowest:-?} in DOSBox" \
  "below $show_pace" $?
h_default=$(field "$work/host-$default_cycles" per_second)
d_run_dos=$(field "$work/dosbox-$run_dos_cycles" per_second)
awk -v r="${h_default:-0}" -v p="$show_pace" 'BEGIN { exit !(r >= p) }'
check "the default machine keeps the show's pace: ${h_default:-?} passes a second" "below $show_pace" $?
awk -v r="${d_run_dos:-0}" -v p="$show_pace" 'BEGIN { exit !(r >= p) }'
check "make run-dos (cycles=fixed $run_dos_cycles) keeps the show's pace: ${d_run_dos:-?} passes a second" \
  "below $show_pace" $?
awk -v r="$(field "$work/dosbox-$below" per_second)" -v p="$show_pace" 'BEGIN { exit !(r < p) }'
check "cycles $below is below the pace in DOSBox" "it keeps the pace: not a slow setting" $?

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
