#!/usr/bin/env bash
# scripts/build.sh BUILD_DIR [extra cmake arguments...]
# Configures (once) and builds the project into BUILD_DIR with Ninja.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
