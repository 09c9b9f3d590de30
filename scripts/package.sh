#!/usr/bin/env bash
# Builds the Debian package battlesim_<version>_amd64.deb into build/package/:
# the game and battlesim-cli in /usr/bin, the resources in
# /usr/share/battlesim, a menu entry, an icon and the man pages, with the
# libraries it needs declared.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=$root/build/package
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBS_BUILD_TESTS=OFF -DBS_BUILD_BENCH=OFF
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/battlesim_*_amd64.deb 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ]; then
  echo "package: cpack wrote no battlesim_*.deb in $build" >&2
  exit 1
fi
echo "package: $deb"
dpkg-deb --info "$deb" | grep -E 'Package|Version|Depends|Installed-Size' || true
