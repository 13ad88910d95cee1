#!/usr/bin/env bash
# Serves the web page on 127.0.0.1 (port WEB_PORT, 8000 by default), prints
# its address, and opens it in a browser when there is one and a display.
# Usage: tools/run-web.sh PAGE_FOLDER
set -euo pipefail
folder=${1:?usage: run-web.sh PAGE_FOLDER}
port=${WEB_PORT:-8000}
url="http://127.0.0.1:${port}/"

node "$(dirname "$0")/serve-web.mjs" "$folder" "$port" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT INT TERM
# The server says when it listens, or why it could not.
sleep 1
kill -0 "$server" 2>/dev/null || { wait "$server"; exit 1; }

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  for opener in xdg-open x-www-browser; do
    if command -v "$opener" >/dev/null; then
      "$opener" "$url" >/dev/null 2>&1 &
      break
    fi
  done
fi
wait "$server"
