#!/usr/bin/env bash
# make run: play the show in a window, or record it when there is no display.
set -uo pipefail
build=${1:-build}
record() {
  echo "Recording the show to $PWD/scroller.mp4 (about four minutes of show; this takes a few seconds)."
  "$build/scroller" --record scroller.mp4 || exit $?
  echo "The show is in $PWD/scroller.mp4"
}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$build/scroller"
  status=$?
  # 1: the window could not open although a display is named.
  [ $status -eq 1 ] || exit $status
  echo "No window could be opened: recording instead."
  record
else
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): recording instead."
  record
fi
