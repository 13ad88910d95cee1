#!/usr/bin/env bash
# make run: play the show in a window, or record it when there is no display.
set -euo pipefail
build=${1:-build}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/scroller"
fi
echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): recording the show instead."
exec "$build/scroller" --headless
