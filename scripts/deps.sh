#!/usr/bin/env bash
# scripts/deps.sh [PACKAGE...] | --only PACKAGE... | --game
# Installs the Debian packages the build, the tests and the game need, and
# the PACKAGEs named (the browser build's, say); with --only, just those;
# with --game, only what building and playing the game needs (scripts/run.sh).
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

game=(
  cmake ninja-build g++ pkg-config
  libsqlite3-dev
  libsdl2-dev libepoxy-dev libglm-dev libstb-dev
  fonts-dejavu-core fonts-wqy-microhei
)
only=0
if [ "${1:-}" = "--only" ]; then
  only=1
  shift
elif [ "${1:-}" = "--game" ]; then
  only=1
  shift
  set -- "${game[@]}" "$@"
fi
packages=(
  cmake ninja-build g++ clang pkg-config
  libclang-rt-14-dev  # the libFuzzer and sanitizer runtimes of clang (fuzz/)
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev
  libsdl2-dev libepoxy-dev libglm-dev libstb-dev
  fonts-dejavu-core fonts-wqy-microhei
  xvfb
  help2man  # man pages of the executables, made from their --help (packaging)
  appstream  # appstreamcli, which checks the software centres' entry (tests/install)
)

if [ "$only" -eq 1 ]; then
  packages=()
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "error: these packages are missing and there is no root or sudo to install them: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
