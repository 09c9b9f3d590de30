#!/usr/bin/env bash
# Installs what is needed, builds the game and battlesim-cli in the Release
# configuration (not the tests and benchmarks: ./scripts/test.sh builds
# those in the same folder) and starts the game.
# Arguments are passed to the game (try --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --game
build=$root/build/release
# Without the tests' and benchmarks' libraries the configuration leaves them
# out; ./scripts/test.sh turns them on again in the same folder.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBS_BUILD_TESTS=OFF -DBS_BUILD_BENCH=OFF >/dev/null
# A build without a window system (BS_BUILD_GAME=OFF) has no game target.
targets=(battlesim-cli)
if cmake --build "$build" --target help | grep -q '^battlesim:'; then
  targets+=(battlesim)
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
if [ -x "$build/apps/battlesim/battlesim" ]; then
  exec "$build/apps/battlesim/battlesim" --assets "$root/assets/Resources" "$@"
fi
exec "$build/apps/battlesim-cli/battlesim-cli" --help
