#!/usr/bin/env bash
# install_test.sh BUILD_DIR: installs the build into a temporary prefix and
# plays from there, with no --assets: a battle of the command-line tool and
# a screenshot of the game, both finding the installed resources; the
# programs are in games/ (the Debian package's section is games), and the
# menu entry, the icon, the software centres' entry, the man pages, the
# copyright file and the changelog are where a desktop and Debian look for
# them.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/usr" >/dev/null

fail() {
  echo "install test: $*" >&2
  exit 1
}
for f in games/battlesim-cli share/battlesim/Data/balance.bytes share/battlesim/Data/Stage/1.bytes \
         share/battlesim/Sounds share/battlesim/armies/usa_mixed.txt \
         share/doc/battlesim/copyright share/doc/battlesim/changelog.gz; do
  [ -e "$prefix/usr/$f" ] || fail "missing $f"
done
[ ! -e "$prefix/usr/bin" ] || fail "usr/bin holds $(ls "$prefix/usr/bin"): the programs of a game go in usr/games"
head -n 1 "$prefix/usr/share/doc/battlesim/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
gzip -dc "$prefix/usr/share/doc/battlesim/changelog.gz" | head -n 1 | grep -q '^battlesim (' ||
  fail "changelog.gz is not a Debian changelog of battlesim"

# Run from a folder that is neither the build nor the source tree.
cd "$prefix"
out=$("$prefix/usr/games/battlesim-cli" battle --level 1 --army "$prefix/usr/share/battlesim/armies/usa_mixed.txt" --json)
echo "$out" | grep -q '"winner"' || fail "the installed battlesim-cli printed no result: $out"

if [ -x "$prefix/usr/games/battlesim" ]; then
  metainfo=share/metainfo/invalid.battlesim.battlesim.metainfo.xml
  for f in share/applications/battlesim.desktop share/icons/hicolor/256x256/apps/battlesim.png "$metainfo"; do
    [ -e "$prefix/usr/$f" ] || fail "missing $f"
  done
  if command -v help2man >/dev/null; then
    [ -e "$prefix/usr/share/man/man6/battlesim.6.gz" ] || fail "missing the game's man page"
    [ -e "$prefix/usr/share/man/man6/battlesim-cli.6.gz" ] || fail "missing the tool's man page"
  fi
  # scripts/deps.sh installs appstreamcli. The metainfo names the menu entry
  # that software centres start the game with.
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$prefix/usr/$metainfo" >"$prefix/appstream.log" 2>&1 ||
      fail "appstreamcli finds the metainfo invalid: $(cat "$prefix/appstream.log")"
  fi
  grep -q '<launchable type="desktop-id">battlesim.desktop</launchable>' "$prefix/usr/$metainfo" ||
    fail "the metainfo does not launch battlesim.desktop"
  # In sanitizer builds the game process does not check for leaks, as in the
  # game binary's own tests: Mesa leaves a few hundred bytes behind when it
  # unloads, which is not ours to mend.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    "$prefix/usr/games/battlesim" --screenshot "$prefix/shot.png" --frames 20 >/dev/null
  head -c 8 "$prefix/shot.png" | od -An -tx1 | grep -q '89 50 4e 47' || fail "the installed game wrote no PNG"
fi
echo "install test: installed into a temporary prefix, a battle and a screenshot ran from there"
