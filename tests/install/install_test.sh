#!/usr/bin/env bash
# install_test.sh BUILD_DIR: installs the build into a temporary prefix and
# plays from there, with no --assets: a battle of the command-line tool and
# a screenshot of the game, both finding the installed resources; the menu
# entry, the icon and the man pages are where a desktop looks for them.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/usr" >/dev/null

fail() {
  echo "install test: $*" >&2
  exit 1
}
for f in bin/battlesim-cli share/battlesim/Data/balance.bytes share/battlesim/Data/Stage/1.bytes \
         share/battlesim/Sounds share/battlesim/armies/usa_mixed.txt; do
  [ -e "$prefix/usr/$f" ] || fail "missing $f"
done

# Run from a folder that is neither the build nor the source tree.
cd "$prefix"
out=$("$prefix/usr/bin/battlesim-cli" battle --level 1 --army "$prefix/usr/share/battlesim/armies/usa_mixed.txt" --json)
echo "$out" | grep -q '"winner"' || fail "the installed battlesim-cli printed no result: $out"

if [ -x "$prefix/usr/bin/battlesim" ]; then
  for f in share/applications/battlesim.desktop share/icons/hicolor/256x256/apps/battlesim.png; do
    [ -e "$prefix/usr/$f" ] || fail "missing $f"
  done
  if command -v help2man >/dev/null; then
    [ -e "$prefix/usr/share/man/man6/battlesim.6.gz" ] || fail "missing the game's man page"
    [ -e "$prefix/usr/share/man/man1/battlesim-cli.1.gz" ] || fail "missing the tool's man page"
  fi
  # In sanitizer builds the game process does not check for leaks, as in the
  # game binary's own tests: Mesa leaves a few hundred bytes behind when it
  # unloads, which is not ours to mend.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    "$prefix/usr/bin/battlesim" --screenshot "$prefix/shot.png" --frames 20 >/dev/null
  head -c 8 "$prefix/shot.png" | od -An -tx1 | grep -q '89 50 4e 47' || fail "the installed game wrote no PNG"
fi
echo "install test: installed into a temporary prefix, a battle and a screenshot ran from there"
