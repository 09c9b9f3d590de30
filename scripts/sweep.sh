#!/usr/bin/env bash
# scripts/sweep.sh [--solve] [-S SSHLOGIN]... [--shards N] [--threads T] [--cli PATH]
#                  [--assets DIR] [--work DIR] -- MATRIX_OR_SOLVE_OPTION...
# The balance matrix spread over machines with GNU parallel: the matrix's
# battles are written as batch jobs, parallel runs N shards of them on the
# hosts given (each -S is one of parallel's --sshlogin entries, ":" the local
# host, "4/host" four jobs at a time there), and the shard outputs are merged
# into the table a single `battlesim-cli matrix MATRIX_OPTION...` run gives,
# byte for byte. With --solve, the level solver instead: each generation's
# battles are emitted, fought in N shards and merged into the search's state
# file (WORK/search.state), round after round until the search ends, with
# the output a single `battlesim-cli solve SOLVE_OPTION...` run gives (one
# that no time budget stopped). Every host needs battlesim-cli (--cli, default the one on
# the PATH; a path given is made absolute and must be the same on every
# host) and the same balance table (--assets, likewise);
# a host with another table is named by the merge, which then writes
# nothing. The job list is copied to each remote host's home folder.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
logins=()
shards=4
threads=1
cli=battlesim-cli
assets=()
work=""
solve=0

usage() {
  sed -n '2,3p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
need() { [ "$2" -ge 2 ] || { echo "sweep.sh: $1 needs a value" >&2; exit 2; }; }

while [ $# -gt 0 ]; do
  case "$1" in
    --solve) solve=1; shift ;;
    -S|--sshlogin) need "$1" $#; logins+=(-S "$2"); shift 2 ;;
    --shards) need "$1" $#; shards="$2"; shift 2 ;;
    --threads) need "$1" $#; threads="$2"; shift 2 ;;
    --cli) need "$1" $#; cli="$2"; shift 2 ;;
    --assets) need "$1" $#; assets=(--assets "$(cd "$2" && pwd)"); shift 2 ;;
    --work) need "$1" $#; work="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "sweep.sh: unknown argument '$1'" >&2; usage ;;
  esac
done
case "$shards" in ''|*[!0-9]*|0) echo "sweep.sh: --shards: '$shards' is not a whole number of at least 1" >&2; exit 2 ;; esac
case "$threads" in ''|*[!0-9]*|0) echo "sweep.sh: --threads: '$threads' is not a whole number of at least 1" >&2; exit 2 ;; esac
[ ${#logins[@]} -gt 0 ] || logins=(-S :)

"$here/deps.sh" --only parallel

if [ -z "$work" ]; then
  work="$(mktemp -d "${TMPDIR:-/tmp}/sweep.XXXXXX")"
fi
mkdir -p "$work"
work="$(cd "$work" && pwd)"
# The outputs (--out PREFIX) are written where the sweep was started.
start="$(pwd)"
cli_local="$cli"
case "$cli_local" in */*) cli_local="$(cd "$(dirname "$cli_local")" && pwd)/$(basename "$cli_local")" ;; esac

rm -f "$work"/jobs.jsonl "$work"/shard-* "$work"/search.state

# Each shard runs where parallel sends it, from the folder jobs.jsonl is in
# (the work folder here, the home folder on a remote host); its standard
# output comes back into the work folder as shard-I.
printf -v remote '%q ' "$cli_local" "${assets[@]}"
# The job list goes to the remote hosts only; parallel warns when none is.
copy=()
for ((i = 1; i < ${#logins[@]}; i += 2)); do
  [[ "${logins[$i]}" =~ ^([0-9]+/)?:$ ]] || copy=(--basefile jobs.jsonl)
done
shard_files=()
for i in $(seq 1 "$shards"); do shard_files+=("$work/shard-$i"); done

run_shards() {
  rm -f "$work"/shard-*
  if ! (cd "$work" && seq 1 "$shards" | parallel "${logins[@]}" "${copy[@]}" --results "shard-{}" --halt now,fail=1 \
      "$remote batch jobs.jsonl --threads $threads --shard {}/$shards" >/dev/null); then
    echo "sweep.sh: a shard failed; its error is in $work/shard-I.err" >&2
    exit 1
  fi
}

if [ "$solve" = 0 ]; then
  "$cli_local" "${assets[@]}" matrix "$@" --emit-jobs "$work/jobs.jsonl" >/dev/null
  run_shards
  exec "$cli_local" "${assets[@]}" matrix "$@" --merge "${shard_files[@]}"
fi

# The emit writes no result, so it is given the options without --out.
emit_options=()
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  if [ "${args[$i]}" = --out ]; then
    i=$((i + 1))
    continue
  fi
  emit_options+=("${args[$i]}")
done
state="$work/search.state"
while :; do
  "$cli_local" "${assets[@]}" solve "${emit_options[@]}" --state "$state" --emit-jobs "$work/jobs.jsonl" >/dev/null
  run_shards
  status=0
  "$cli_local" "${assets[@]}" solve "$@" --state "$state" --merge "${shard_files[@]}" || status=$?
  # 3: the search goes on with another generation.
  [ "$status" = 3 ] || exit "$status"
done
