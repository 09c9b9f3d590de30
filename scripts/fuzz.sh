#!/usr/bin/env bash
# scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]
# Runs every libFuzzer program of BUILD_DIR (configured with -DBS_BUILD_FUZZ=ON
# and built with --target fuzz), or only the named targets, for SECONDS each,
# as many at once as there are processors (BS_FUZZ_JOBS to change that). Each starts from its seeds (fuzz/seeds.txt) and the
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
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/fuzz-$t" ]; then
    echo "fuzz: $build/fuzz/fuzz-$t is missing; build it with --target fuzz in a -DBS_BUILD_FUZZ=ON build" >&2
    exit 2
  fi
done

# fuzz_one TARGET: one program's run; its summary (or the log's tail) goes to
# $tmp/TARGET.out, and the exit status says whether it crashed.
fuzz_one() {
  local t=$1
  local corpus=$tmp/$t crashes=$root/fuzz/crashes/$t log=$tmp/$t.log
  mkdir -p "$corpus" "$crashes"
  while read -r dir end; do
    [ -n "$dir" ] || continue
    for f in "$root/$dir"/*"$end"; do
      [ -f "$f" ] && cp "$f" "$corpus/"
    done
  done <<<"${seeds[$t]}"
  if [ -d "$root/fuzz/regressions/$t" ]; then
    cp "$root/fuzz/regressions/$t"/* "$corpus/" 2>/dev/null || true
  fi
  # -timeout: an input that takes this long counts as a hang (the battle
  # target's slowest inputs take well under a second). -seed: the same
  # mutations on every run (BS_FUZZ_SEED to explore others), so that a CI
  # run fuzzes what the last local run fuzzed, as far as its time reaches,
  # instead of failing at random on a find; fuzzing for finds is a longer
  # run with another seed.
  if BS_SOURCE_DIR=$root ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz-$t" -seed="${BS_FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $t: $runs inputs in ${seconds}s, no crash (corpus $(find "$corpus" -type f | wc -l) inputs)" >"$tmp/$t.out"
    rmdir "$crashes" 2>/dev/null || true
    return 0
  fi
  {
    echo "fuzz $t: FAILED; the input is in $crashes/. Log tail:"
    tail -n 30 "$log"
  } >"$tmp/$t.out"
  return 1
}

# Up to BS_FUZZ_JOBS programs at once (default: one per processor), each on
# its own core; results are printed in target order.
jobs=${BS_FUZZ_JOBS:-$(nproc)}
declare -A pid
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  pid[$t]=$!
  running=$((running + 1))
done
failed=()
for t in "${targets[@]}"; do
  if wait "${pid[$t]}"; then
    cat "$tmp/$t.out"
  else
    cat "$tmp/$t.out" >&2
    failed+=("$t")
  fi
done
rmdir "$root/fuzz/crashes" 2>/dev/null || true
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: crashes in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a crash"
