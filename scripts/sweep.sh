#!/usr/bin/env bash
# scripts/sweep.sh [-S SSHLOGIN]... [--shards N] [--threads T] [--cli PATH]
#                  [--assets DIR] [--work DIR] -- MATRIX_OPTION...
# The balance matrix spread over machines with GNU parallel: the matrix's
# battles are written as batch jobs, parallel runs N shards of them on the
# hosts given (each -S is one of parallel's --sshlogin entries, ":" the local
# host, "4/host" four jobs at a time there), and the shard outputs are merged
# into the table a single `battlesim-cli matrix MATRIX_OPTION...` run gives,
# byte for byte. Every host needs battlesim-cli (--cli, default the one on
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

usage() {
  sed -n '2,3p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
need() { [ "$2" -ge 2 ] || { echo "sweep.sh: $1 needs a value" >&2; exit 2; }; }

while [ $# -gt 0 ]; do
  case "$1" in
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

rm -f "$work"/jobs.jsonl "$work"/shard-*
"$cli_local" "${assets[@]}" matrix "$@" --emit-jobs "$work/jobs.jsonl" >/dev/null

# Each shard runs where parallel sends it, from the folder jobs.jsonl is in
# (the work folder here, the home folder on a remote host); its standard
# output comes back into the work folder as shard-I.
printf -v remote '%q ' "$cli_local" "${assets[@]}"
# The job list goes to the remote hosts only; parallel warns when none is.
copy=()
for ((i = 1; i < ${#logins[@]}; i += 2)); do
  [[ "${logins[$i]}" =~ ^([0-9]+/)?:$ ]] || copy=(--basefile jobs.jsonl)
done
cd "$work"
if ! seq 1 "$shards" | parallel "${logins[@]}" "${copy[@]}" --results "shard-{}" --halt now,fail=1 \
    "$remote batch jobs.jsonl --threads $threads --shard {}/$shards" >/dev/null; then
  echo "sweep.sh: a shard failed; its error is in $work/shard-I.err" >&2
  exit 1
fi
cd "$start"
shard_files=()
for i in $(seq 1 "$shards"); do shard_files+=("$work/shard-$i"); done
"$cli_local" "${assets[@]}" matrix "$@" --merge "${shard_files[@]}"
