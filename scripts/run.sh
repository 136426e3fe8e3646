#!/usr/bin/env bash
# Builds Velmora, writes the demo library into the build folder and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)"
demo="$PWD/build/release/demo-library"
./build/release/src/cli/velmora-cli demo "$demo" || true
echo "Demo library: $demo"
if [ -x build/release/src/app/velmora ]; then
  exec ./build/release/src/app/velmora
fi
