#!/usr/bin/env bash
# scripts/web_test.sh [CLI_BUILD_DIR] [--measure]
# The browser build's tests: builds build/web (scripts/web.sh --build), then
# drives Debian's headless Chromium through tests/web/browser_test.mjs. The
# battle's expected result comes from battlesim-cli of CLI_BUILD_DIR
# (default build/release). --measure also prints load time, frame time of a
# 400-unit battle and download size.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cli_dir=build/release
extra=()
for arg in "$@"; do
  case "$arg" in
    --measure) extra+=(--measure) ;;
    *) cli_dir=$arg ;;
  esac
done

# Debian's Chromium, unless BS_CHROMIUM names another browser.
if [ -z "${BS_CHROMIUM:-}" ]; then
  ./scripts/deps.sh --only chromium
fi
./scripts/web.sh --build
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --silent)
fi
cli="$cli_dir/apps/battlesim-cli/battlesim-cli"
if [ ! -x "$cli" ]; then
  echo "error: $cli is not built (scripts/build.sh $cli_dir first)" >&2
  exit 1
fi
expected=$(mktemp)
trap 'rm -f "$expected"' EXIT
"$cli" battle --army data/armies/usa_mixed.txt --level 5 --json >"$expected"
# A browser that stops answering must not hold a CI run forever.
timeout 900 node tests/web/browser_test.mjs build/web "$expected" "${extra[@]}"
