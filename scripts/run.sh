#!/usr/bin/env bash
# Installs what is needed, builds the Release configuration and starts the game.
# Arguments are passed to the game (try --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=$root/build/release
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release
if [ -x "$build/apps/battlesim/battlesim" ]; then
  exec "$build/apps/battlesim/battlesim" --assets "$root/assets/Resources" "$@"
fi
exec "$build/apps/battlesim-cli/battlesim-cli" --help
