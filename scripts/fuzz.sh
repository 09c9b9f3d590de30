#!/usr/bin/env bash
# scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]
# Runs every libFuzzer program of BUILD_DIR (configured with -DBS_BUILD_FUZZ=ON
# and built with --target fuzz), or only the named targets, for SECONDS each,
# one after the other. Each starts from its seeds (fuzz/seeds.txt) and the
# committed crash inputs in fuzz/regressions/TARGET/, in a scratch corpus, so
# the repository is never written to. A crash leaves its input in
# fuzz/crashes/TARGET/ and fails the run; committing it to
# fuzz/regressions/TARGET/ makes it a regression case of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [TARGET...]" >&2
  exit 2
fi
build=$1
seconds=$2
shift 2

# seeds[TARGET]: "FOLDER NAME_END" lines, a target may have several.
declare -A seeds
targets=()
while read -r name dir end; do
  case "$name" in '' | '#'*) continue ;; esac
  [ -n "${seeds[$name]+set}" ] || targets+=("$name")
  seeds[$name]+="$dir ${end:-}"$'\n'
done <"$root/fuzz/seeds.txt"
if [ $# -gt 0 ]; then
  for t in "$@"; do
    if [ -z "${seeds[$t]+set}" ]; then
      echo "fuzz: unknown target '$t' (known: ${targets[*]})" >&2
      exit 2
    fi
  done
  targets=("$@")
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=()
for t in "${targets[@]}"; do
  program=$build/fuzz/fuzz-$t
  if [ ! -x "$program" ]; then
    echo "fuzz: $program is missing; build it with --target fuzz in a -DBS_BUILD_FUZZ=ON build" >&2
    exit 2
  fi
  corpus=$tmp/$t
  mkdir -p "$corpus"
  while read -r dir end; do
    [ -n "$dir" ] || continue
    for f in "$root/$dir"/*"$end"; do
      [ -f "$f" ] && cp "$f" "$corpus/"
    done
  done <<<"${seeds[$t]}"
  if [ -d "$root/fuzz/regressions/$t" ]; then
    cp "$root/fuzz/regressions/$t"/* "$corpus/" 2>/dev/null || true
  fi
  crashes=$root/fuzz/crashes/$t
  mkdir -p "$crashes"
  log=$tmp/$t.log
  # The battle target runs whole battles and needs the most time per input;
  # the others stay far below the limits.
  if BS_SOURCE_DIR=$root ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$program" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $t: $runs inputs in ${seconds}s, no crash (corpus $(find "$corpus" -type f | wc -l) inputs)"
    rmdir "$crashes" 2>/dev/null || true
  else
    echo "fuzz $t: FAILED; the input is in $crashes/. Log tail:" >&2
    tail -n 30 "$log" >&2
    failed+=("$t")
  fi
done
rmdir "$root/fuzz/crashes" 2>/dev/null || true
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: crashes in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a crash"
