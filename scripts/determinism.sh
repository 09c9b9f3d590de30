#!/usr/bin/env bash
# scripts/determinism.sh BUILD_DIR BUILD_DIR [...]
# Runs the sample battles (scripts/determinism_battles.txt) with the
# battlesim-cli of every given build and fails when any two builds disagree
# on a state hash (every 100 frames and at the end) or on the result.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR BUILD_DIR [...]" >&2
  exit 2
fi

battles=()
while IFS= read -r line; do
  case "$line" in '' | '#'*) continue ;; esac
  battles+=("$line")
done <"$root/scripts/determinism_battles.txt"

clis=()
for dir in "$@"; do
  cli=$(cd "$dir" 2>/dev/null && pwd || true)/apps/battlesim-cli/battlesim-cli
  if [ ! -d "$dir" ] || [ ! -x "$cli" ]; then
    echo "determinism: $dir/apps/battlesim-cli/battlesim-cli is missing; build it first" >&2
    exit 2
  fi
  clis+=("$cli")
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The battle lists name their files relative to the repository root.
cd "$root"
failed=0
for i in "${!battles[@]}"; do
  read -r -a args <<<"${battles[$i]}"
  reference=""
  for k in "${!clis[@]}"; do
    dir=${*:k+1:1}
    out=$tmp/$i.$k
    if ! "${clis[$k]}" --assets "$root/assets/Resources" battle "${args[@]}" --hash-every 100 --json >"$out"; then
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
