#!/bin/sh
# Instructions the 40 level battles take on one thread, each level fought by
# its found win: the same count for the same binary, table and solutions
# whatever else the machine runs, so a change of the table, of the
# solutions or of the simulation is compared without the noise of a shared
# machine's clock (campaign_bench gives the rate in battles a second).
#
#   bench/campaign/campaign_instructions.sh [CLI [ASSETS [SOLUTIONS]]]
#
# CLI defaults to build/apps/battlesim-cli/battlesim-cli, ASSETS to the
# shipped assets/Resources, SOLUTIONS to data/stages/solutions. Prints the
# instruction count and the battles that were won (40 when every solution
# still wins its level).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cli=${1:-$root/build/apps/battlesim-cli/battlesim-cli}
assets=${2:-$root/assets/Resources}
solutions=${3:-$root/data/stages/solutions}
command -v valgrind >/dev/null || { echo "campaign_instructions: valgrind is not installed" >&2; exit 2; }
[ -x "$cli" ] || { echo "campaign_instructions: $cli is not a program" >&2; exit 2; }
[ -d "$solutions" ] || { echo "campaign_instructions: $solutions is not a folder" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
n=1
while [ -f "$solutions/$n.txt" ]; do
  printf '{"army": "%s", "level": %d}\n' "$solutions/$n.txt" "$n" >>"$work/jobs.jsonl"
  n=$((n + 1))
done
[ -s "$work/jobs.jsonl" ] || { echo "campaign_instructions: no solutions in $solutions" >&2; exit 2; }
valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
  "$cli" --assets "$assets" batch "$work/jobs.jsonl" --threads 1 >"$work/out.jsonl" 2>"$work/err.txt" ||
  { cat "$work/err.txt" >&2; exit 1; }
instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/err.txt")
won=$(grep -c '"winner": "DOWN"' "$work/out.jsonl" || true)
echo "instructions $instructions, levels $((n - 1)), won $won"
