#!/usr/bin/env bash
# scripts/package.sh [BUILD_DIR]
# Builds the Debian package battlesim_<version>_amd64.deb into build/package
# (configured for it, without tests), or into BUILD_DIR, an existing Release
# build, as CI does after its tests: the game and battlesim-cli in
# /usr/games, the resources in /usr/share/battlesim, a menu entry, an icon,
# the software centres' entry, the man pages, the copyright file and the
# changelog, with the libraries it needs declared. Then lintian checks it:
# any error or warning fails the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" lintian
if [ $# -gt 0 ]; then
  build=$(cd "$1" && pwd)
  if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "package: $1 is not a configured Release build" >&2
    exit 2
  fi
  # What the package holds; the build's tests need not be built for it.
  cmake --build "$build" -j "$(nproc)" --target battlesim battlesim-cli man_pages package_changelog
else
  build=$root/build/package
  "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBS_BUILD_TESTS=OFF -DBS_BUILD_BENCH=OFF
fi
rm -f "$build"/battlesim_*_amd64.deb
# The package's prefix is /usr whatever the build's install prefix.
(cd "$build" && cpack -G DEB -D CPACK_PACKAGING_INSTALL_PREFIX=/usr >/dev/null)
deb=$(ls "$build"/battlesim_*_amd64.deb 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ]; then
  echo "package: cpack wrote no battlesim_*.deb in $build" >&2
  exit 1
fi
echo "package: $deb"
dpkg-deb --info "$deb" | grep -E 'Package|Version|Section|Depends|Installed-Size' || true
# --fail-on: warnings fail too, not only errors. Informational tags are
# shown (--info) but pass.
lintian --fail-on error,warning --info "$deb"
echo "package: lintian found no error or warning"
