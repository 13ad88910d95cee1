#!/usr/bin/env bash
# Makes the README's pictures from the programs themselves, to commit after a
# change to what they show:
#   docs/show.gif               the show from 10 s to 14 s: the Linux program
#                               records every refresh as PNG (--record FOLDER),
#                               ffmpeg makes 35 of them a second into a GIF
#                               (the program's own GIF would start at power-on,
#                               and its fade-in alone is over 250 KB)
#   examples/NAME/NAME.png      each example at its gallery picture's second
#   docs/gallery.png            the gallery's index in headless Chromium, when
#                               build-web/gallery/ is there (make web)
#
# Usage: tools/readme_pictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d -t mx-readme.XXXXXX)"
trap 'rm -rf "$work"' EXIT

mkdir "$work/frames"
"$build/scroller" --record "$work/frames" --length 14.2 >/dev/null
# Refresh 701 is at 10 s (70.086 a second); 4 s of them, every second one.
ffmpeg -loglevel error -y -framerate 70.086 -start_number 701 -i "$work/frames/frame-%06d.png" \
  -frames:v 280 -vf "fps=35,split[a][b];[a]palettegen=max_colors=64:stats_mode=full[p];[b][p]paletteuse=dither=none:diff_mode=rectangle" \
  -loop 0 "$root/docs/show.gif"
echo "docs/show.gif: $(stat -c %s "$root/docs/show.gif") bytes"

# Each example at its picture's second, as examples/gallery.json gives it.
node -e '
  const list = require(process.argv[1]);
  for (const e of list.examples) console.log(e.name, e.at);
' "$root/examples/gallery.json" | while read -r name at; do
  [ -d "$root/examples/$name" ] || continue
  "$build/examples/$name/$name" --screenshot "$root/examples/$name/$name.png" --at "$at" >/dev/null
  echo "examples/$name/$name.png"
done

if [ -f "$root/build-web/gallery/index.html" ]; then
  node "$root/tools/serve-web.mjs" "$root/build-web/gallery" 8765 >/dev/null 2>&1 &
  server=$!
  sleep 1
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1280,900 \
    --screenshot="$work/gallery.png" http://127.0.0.1:8765/ >/dev/null 2>&1 || true
  kill "$server"
  ffmpeg -loglevel error -y -i "$work/gallery.png" \
    -vf "scale=960:-1:flags=lanczos,split[a][b];[a]palettegen=max_colors=128[p];[b][p]paletteuse=dither=none" \
    "$root/docs/gallery.png"
  echo "docs/gallery.png"
fi
