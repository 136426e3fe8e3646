#!/usr/bin/env bash
# Builds Velmora, writes the demo library into the build folder and starts the window
# with it loaded. Arguments after the script's name go to Velmora: a library folder
# given there is loaded in place of the demo library.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)"

# The demo library is the same on every run, so it is written once: into a private
# folder first and moved into place, so that an interrupted run leaves no half library.
demo="$PWD/build/release/demo-library"
if [ ! -d "$demo" ]; then
  rm -rf "$demo.partial"
  ./build/release/src/cli/velmora-cli demo "$demo.partial" >/dev/null
  mv "$demo.partial" "$demo"
fi
echo "Demo library: $demo"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ] && [ "$(uname -s)" = Linux ]; then
  echo "No desktop session found (DISPLAY and WAYLAND_DISPLAY are empty): Velmora is built but not started." >&2
  echo "Start it from a desktop session with: $PWD/build/release/src/app/velmora \"$demo\"" >&2
  exit 1
fi
if [ $# -gt 0 ]; then
  exec ./build/release/src/app/velmora "$@"
fi
exec ./build/release/src/app/velmora "$demo"
