#!/usr/bin/env bash
# Kelta for the browser test, built with emcmake over the same CMakeLists.txt into the native
# build dir's web-build/, taking that build's font tables and picture generator
# (`cmake --build build --target web_for_tests`, which `make test` builds before the tests).
# Without emscripten it builds nothing, and the test skips.
# Usage: tests/web/build.sh NATIVE_BUILD_DIR
set -euo pipefail

native=$(cd "${1:?usage: build.sh NATIVE_BUILD_DIR}" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)

if ! command -v em++ >/dev/null || ! command -v emcmake >/dev/null; then
  echo "web_for_tests: emscripten is not installed, so there is no browser build to test"
  exit 0
fi
web_build=$native/web-build
if [[ ! -f $web_build/CMakeCache.txt ]]; then
  emcmake cmake -S "$repo" -B "$web_build" -DKELTA_NATIVE_BUILD="$native" -DKELTA_WERROR=ON \
    >"$web_build.configure.log" 2>&1 || { cat "$web_build.configure.log" >&2; exit 1; }
fi
# Its own jobs, not a job server of a make above it (whose descriptors a custom target's
# command does not get).
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build "$web_build" -j "${KELTA_WEB_JOBS:-$(nproc)}"
