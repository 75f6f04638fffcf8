#!/usr/bin/env bash
# Installs the Debian packages Kelta needs to build, run and test, skipping what is there.
set -euo pipefail
packages=(
  cmake make g++ pkg-config
  libsdl2-dev libx11-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  hershey-fonts-data console-setup-linux
  xvfb xauth x11-utils xdotool imagemagick icoutils python3-pil
  openbox # a window manager, for the test of full screen (which the window manager grants)
  clang # the sanitizer build and its fuzz targets (libFuzzer; its runtime is added below)
  clang-format clang-tidy # the format check of make test, and make tidy
  emscripten chromium      # the browser build and its test in headless Chromium
  # The Debian package (make deb) and the checks of its files: the manual page from its scdoc
  # source, the desktop entry, the AppStream metainfo, the package itself.
  debhelper dpkg-dev lintian scdoc man-db desktop-file-utils appstream
)
# The sanitizer and libFuzzer runtime of the clang the Makefile calls: the unversioned
# `clang` on PATH, whichever version that is; Debian's default one when there is none yet.
if command -v clang >/dev/null; then
  clang_major=$(clang -dumpversion | cut -d. -f1)
  packages+=("libclang-rt-$clang_major-dev")
else
  packages+=(libclang-rt-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# The browser test drives Chromium with npm's playwright-core; a Node.js from elsewhere may
# bring its own npm.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

# The browser test's npm packages, exactly as locked, into tests/web/node_modules.
web_tests="$(dirname "$0")/../tests/web"
if [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
   [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
  (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
