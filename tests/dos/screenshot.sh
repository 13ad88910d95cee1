#!/usr/bin/env bash
# Looks at SCROLLER.COM in DOSBox as a person would, without a display: DOSBox
# runs in a virtual X server (Xvfb), DOSBox's own screenshot key (Ctrl+F5) takes
# a picture of the show while it plays, then a space bar typed on the emulated
# keyboard ends the show, and a second picture shows the DOS prompt with the
# banner, written unbuffered to the console.
#
# Usage: tests/dos/screenshot.sh [BUILD_DIR [SECONDS]]   (default: build-dos, 4)
# Writes BUILD_DIR/screenshot-dos-show.png (and -show-2, -3, -4, a few frames
# later) and BUILD_DIR/screenshot-dos-banner.png.
# Needs the Debian packages xvfb and xdotool besides dosbox. DOSBOX_CYCLES sets
# the emulated processor speed, as for make run-dos.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build-dos}" && pwd)"
seconds="${2:-4}"

fail() {
  echo "screenshot: error: $*" >&2
  exit 1
}

for tool in dosbox xvfb-run xdotool; do
  command -v "$tool" >/dev/null || fail "$tool not found (Debian packages dosbox, xvfb, xdotool)"
done
[ -f "$build/SCROLLER.COM" ] || fail "$build/SCROLLER.COM is missing: run make dos first"

work="$(mktemp -d -t scroller-dos-shot.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c" "$work/capture"
cp "$build/SCROLLER.COM" "$work/c/"
"$root/platform/dos/dosbox-conf.sh" "$work/c" "${DOSBOX_CYCLES:-max}" "$work/capture" >"$work/dosbox.conf" <<'AUTOEXEC'
SCROLLER.COM
AUTOEXEC

# Runs inside the virtual X server.
cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
work="$1"
seconds="$2"
SDL_AUDIODRIVER=dummy HOME="$work" dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 &
dosbox_pid=$!
window=""
for _ in $(seq 50); do
  window=$(xdotool search --name DOSBox 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
shot() {
  xdotool key --window "$window" ctrl+F5
  sleep 0.5
  mv "$(ls -t "$work"/capture/*.png | head -1)" "$work/$1.png"
}
if [ -n "$window" ]; then
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep "$seconds"
  shot show
  # The letters are on the screen for part of each frame only: a few more.
  for n in 2 3 4; do
    sleep 0.13
    shot "show-$n"
  done
  xdotool key --window "$window" space
  sleep 3
  shot banner
fi
kill "$dosbox_pid" 2>/dev/null
wait "$dosbox_pid" 2>/dev/null
SESSION

# Another program may take the same X display number at the same moment: a second try.
for _ in 1 2; do
  timeout -k 5 60 xvfb-run -a -s "-screen 0 800x600x24" bash "$work/session.sh" "$work" "$seconds" ||
    true
  [ -f "$work/banner.png" ] && break
done
for picture in show show-2 show-3 show-4 banner; do
  [ -f "$work/$picture.png" ] || fail "no picture of the $picture was taken; DOSBox's log: $(cat "$work/dosbox.log")"
  cp "$work/$picture.png" "$build/screenshot-dos-$picture.png"
  echo "$build/screenshot-dos-$picture.png"
done
