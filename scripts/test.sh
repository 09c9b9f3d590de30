#!/usr/bin/env bash
# Installs what is needed, builds the Release configuration and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=${BS_BUILD_DIR:-$root/build/release}
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DBS_BUILD_TESTS=ON -DBS_BUILD_BENCH=ON "$@"
# The window tests render offscreen through Mesa and play sound into a dummy device.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
