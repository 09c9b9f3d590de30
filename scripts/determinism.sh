#!/usr/bin/env bash
# scripts/determinism.sh BUILD_DIR BUILD_DIR [...]
# Runs the sample battles with the battlesim-cli of every given build and
# fails when any two builds disagree on a state hash (every 100 frames and at
# the end) or on the result.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR BUILD_DIR [...]" >&2
  exit 2
fi

armies=$root/data/armies
battles=(
  "--army $armies/usa_mixed.txt --level 5"
  "--army $armies/usa_level5.txt --level 5"
  "--army $armies/ger_infantry.txt --level 4 --mode custom"
  "--army $armies/usa_armor.txt --level 3"
  "--army $armies/usa_mixed.txt --up-army $armies/ger_mixed.txt"
  "--army $armies/ger_mixed.txt --up-army $armies/usa_mixed.txt --mode custom"
  "--army $armies/usa_armor.txt --up-army $armies/ger_infantry.txt"
  "--army $armies/ger_mixed.txt --stage $root/data/stages/2.txt"
)

for dir in "$@"; do
  if [ ! -x "$dir/apps/battlesim-cli/battlesim-cli" ]; then
    echo "determinism: $dir/apps/battlesim-cli/battlesim-cli is missing; build it first" >&2
    exit 2
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
for i in "${!battles[@]}"; do
  read -r -a args <<<"${battles[$i]}"
  reference=""
  for dir in "$@"; do
    out=$tmp/$i.$(echo "$dir" | tr '/' '_')
    if ! "$dir/apps/battlesim-cli/battlesim-cli" --assets "$root/assets/Resources" battle "${args[@]}" \
      --hash-every 100 --json >"$out"; then
      echo "determinism: battle '${battles[$i]}' failed with the build in $dir" >&2
      exit 1
    fi
    if [ -z "$reference" ]; then
      reference=$out
    elif ! cmp -s "$reference" "$out"; then
      echo "determinism: battle '${battles[$i]}' differs between $1 and $dir:" >&2
      diff "$reference" "$out" | head -5 >&2 || true
      failed=1
    fi
  done
  echo "battle $((i + 1)): $(tail -n 1 "$reference" | cut -c1-100)"
done
if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "determinism: ${#battles[@]} battles agree across $# builds"
