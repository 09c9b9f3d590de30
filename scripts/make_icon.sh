#!/usr/bin/env bash
# Renders the template line-up sheet offscreen and cuts the Sherman's
# portrait out of it as the game's 256 x 256 icon (data/icons/battlesim.png).
# Run after changing the models; the icon is committed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BS_BUILD_DIR:-$root/build/release}
cmake --build "$build" --target battlesim crop_png >/dev/null
sheet=$(mktemp --suffix=.png)
trap 'rm -f "$sheet"' EXIT
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} "$build/apps/battlesim/battlesim" --assets "$root/assets/Resources" \
  --lineup "$sheet" --size 1920x1080 >/dev/null
# The sheet's portraits are 160 pixels apart; U_Sherman is the seventh of the second row.
"$build/tools/crop_png" "$sheet" 965 184 152 146 256 "$root/data/icons/battlesim.png"
echo "wrote data/icons/battlesim.png"
