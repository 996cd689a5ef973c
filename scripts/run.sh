#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Pellora and runs it: in a window where there is a
# display, else the example script headless, listing the pictures it wrote. Arguments are
# passed on to the window (for example --screen-height 480 or --lang zh-Hans).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${PELLORA_BUILD_DIR:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target pellora
pellora="$build/main/pellora"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "=== Pellora in a window: the mouse is your finger, Escape goes back, close the window to quit ==="
  exec "$pellora" "$@"
fi

# No display: the example, from a fresh home folder so that it starts as a first launch does.
home="$build/example"
rm -rf "$home"
echo "=== no display: running examples/cut-and-blend.script headless ==="
"$pellora" --headless --script examples/cut-and-blend.script --home "$home" >"$build/example.log" 2>&1 || {
  cat "$build/example.log" >&2
  exit 1
}
home=$(cd "$home" && pwd)
echo "The example cut the rocket out of a landmark picture and blended it into a meadow."
# What the script wrote, as it stands (the settings, outbox and thumbnail cache are left out).
echo "Its pictures are in $home:"
(cd "$home" && ls -C -T 0 -- *.png) | sed 's/^/  /'
echo "and what it saved to the photo album, in $home/data/album:"
(cd "$home" && ls -C -T 0 -- data/album 2>/dev/null | grep . || echo "(nothing)") | sed 's/^/  /'
