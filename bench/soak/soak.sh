#!/usr/bin/env bash
# bench/soak/soak.sh [GAME [SCRIPT]]
# Plays soak.script (fifty battles, campaign and custom, in one process)
# in the game window offscreen and prints, after each battle, the game's
# resident memory and its open file descriptors, read from /proc. Exit 0
# when both stay flat: every battle after the fifth within 10 % of the
# fifth's. GAME defaults to build/release/apps/battlesim/battlesim.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=$(realpath "${1:-$root/build/release/apps/battlesim/battlesim}")
script=$(realpath "${2:-$root/bench/soak/soak.script}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work" XDG_STATE_HOME="$work" LANG=en_US.UTF-8 \
  "$game" --script "$script" --size 640x360 >"$work/out.txt" 2>&1 &
pid=$!

# A battle has ended when its result frame is saved again (the file is
# replaced, so its inode and time change).
stamp() { stat -c '%i %Y %y' "$1" 2>/dev/null || true; }
declare -A seen=([campaign.png]="" [custom.png]="")
rss=()
fds=()
kinds=()
started=$SECONDS
while kill -0 "$pid" 2>/dev/null; do
  for shot in campaign.png custom.png; do
    now=$(stamp "$shot")
    if [ -n "$now" ] && [ "$now" != "${seen[$shot]}" ]; then
      seen[$shot]=$now
      # Files open for a moment (the writer's folder sync after a rename, the
      # settings store between two connections) are not what a leak looks
      # like: count what stays open, the middle of five looks over 0.1 s.
      sleep 0.1
      kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
      looks=()
      for _ in 1 2 3 4 5; do
        looks+=("$(ls "/proc/$pid/fd" 2>/dev/null | wc -l)")
        sleep 0.02
      done
      n=$(printf '%s\n' "${looks[@]}" | sort -n | sed -n 3p)
      rss+=("$kb")
      fds+=("$n")
      kinds+=("${shot%.png}")
      printf 'battle %2d (%-8s): resident %6.1f MiB, %3d open file descriptors, %3d s\n' \
        "${#rss[@]}" "${shot%.png}" "$(echo "$kb / 1024" | bc -l)" "$n" $((SECONDS - started))
    fi
  done
  sleep 0.02
done
code=0
wait "$pid" || code=$?
if [ "$code" != 0 ]; then
  cat "$work/out.txt"
  echo "error: the game exited with $code" >&2
  exit 1
fi
tail -n 1 "$work/out.txt"
if [ "${#rss[@]}" -lt 6 ]; then
  echo "error: only ${#rss[@]} battles were seen" >&2
  exit 1
fi
# Flat: every battle from the sixth on within 10 % of the fifth's.
base_rss=${rss[4]}
base_fds=${fds[4]}
worst_rss=0
worst_fds=0
for ((i = 5; i < ${#rss[@]}; ++i)); do
  d=$(echo "100 * (${rss[i]} - $base_rss) / $base_rss" | bc -l)
  [ "$(echo "${d#-} > ${worst_rss#-}" | bc)" = 1 ] && worst_rss=$d
  d=$(echo "100 * (${fds[i]} - $base_fds) / $base_fds" | bc -l)
  [ "$(echo "${d#-} > ${worst_fds#-}" | bc)" = 1 ] && worst_fds=$d
done
printf '%d battles; after the fifth: resident memory within %+.1f %% of %.1f MiB, open files within %+.1f %% of %d\n' \
  "${#rss[@]}" "$worst_rss" "$(echo "$base_rss / 1024" | bc -l)" "$worst_fds" "$base_fds"
if [ "$(echo "${worst_rss#-} > 10 || ${worst_fds#-} > 10" | bc)" = 1 ]; then
  echo "error: not flat (more than 10 % from the fifth battle)" >&2
  exit 1
fi
