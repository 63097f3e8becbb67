#!/usr/bin/env bash
# Installs the Debian packages that Corrivane needs and that are missing.
# Usage: scripts/deps.sh play|test
set -euo pipefail

play_packages=(cmake ninja-build g++ pkg-config
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev)
test_packages=("${play_packages[@]}" libgtest-dev libgmock-dev
  xvfb xdotool x11-apps clang-14 libclang-rt-14-dev python3
  python3-pil python3-numpy fonts-freefont-ttf)

case "${1:-play}" in
  play) wanted=("${play_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 play|test" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
