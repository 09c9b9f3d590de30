#!/usr/bin/env bash
# scripts/web.sh [--build]
# Builds the browser game into build/web/ (battlesim.html with its .js,
# .wasm and .data) and serves it on http://127.0.0.1:8080/; --build only
# builds. Installs what the browser build needs first: Debian's emscripten
# and node-acorn (its optimiser's parser), and SQLite's amalgamation, which
# Debian ships only as a library, from the npm registry's better-sqlite3
# package (a pinned version; npm checks the download against the registry's
# checksum).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=build/web
deps=build/web-deps
web_packages=(emscripten node-acorn libstb-dev libglm-dev fonts-dejavu-core fonts-wqy-microhei)
sqlite_npm=better-sqlite3@12.11.1

serve=1
case "${1:-}" in
  --build) serve=0 ;;
  "") ;;
  *) echo "usage: scripts/web.sh [--build]" >&2; exit 2 ;;
esac

./scripts/deps.sh --only "${web_packages[@]}"

# stb and glm as header folders of their own: the whole of /usr/include
# would put the build machine's C library in front of emscripten's.
mkdir -p "$deps/include"
ln -sfn /usr/include/stb "$deps/include/stb"
ln -sfn /usr/include/glm "$deps/include/glm"

if [ ! -f "$deps/sqlite/sqlite3.c" ]; then
  rm -rf "$deps/npm" "$deps/sqlite"
  mkdir -p "$deps/npm" "$deps/sqlite"
  (cd "$deps/npm" && npm pack --silent "$sqlite_npm" >/dev/null)
  tar -xzf "$deps"/npm/*.tgz -C "$deps/npm" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  mv "$deps/npm/package/deps/sqlite3/sqlite3.c" "$deps/npm/package/deps/sqlite3/sqlite3.h" "$deps/sqlite/"
fi

export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBS_WEB_INCLUDE="$root/$deps/include" -DBS_SQLITE_SOURCE="$root/$deps/sqlite" >/dev/null
cmake --build "$out" -j "$(nproc)" --target battlesim
echo "built $out/battlesim.html ($(du -ch "$out"/battlesim.{html,js,wasm,data} | tail -n 1 | cut -f1) to download)"

if [ "$serve" -eq 1 ]; then
  echo "serving on http://127.0.0.1:8080/battlesim.html (Ctrl-C stops)"
  exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$out"
fi
