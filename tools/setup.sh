#!/usr/bin/env bash
# Installs the Debian packages Kelta needs to build, run and test, skipping what is there.
set -euo pipefail
packages=(
  cmake make g++ pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  hershey-fonts-data console-setup-linux
  xvfb xauth x11-utils xdotool imagemagick icoutils python3-pil
  clang libclang-rt-14-dev # the sanitizer build and its fuzz targets (libFuzzer)
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout=600 "${missing[@]}"
