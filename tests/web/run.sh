#!/usr/bin/env bash
# The browser test as ctest runs it: builds Kelta for the browser with emcmake over the same
# CMakeLists.txt (into the native build dir's web-build/, taking that build's font tables
# and picture generator) and drives it in headless Chromium.
# Usage: tests/web/run.sh NATIVE_BUILD_DIR
# Exit code 77 means "skipped" (no emscripten or no chromium on this machine).
set -euo pipefail

native=$(cd "${1:?usage: run.sh NATIVE_BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

if ! command -v em++ >/dev/null || ! command -v emcmake >/dev/null; then
  echo "SKIP: emscripten is not installed (tools/setup.sh test installs it)"
  exit 77
fi
if [[ ! -d $here/node_modules/playwright-core ]]; then
  echo "FAIL: playwright-core is not installed: run tools/setup.sh test (npm ci in tests/web)" >&2
  exit 1
fi

web_build=$native/web-build
emcmake cmake -S "$repo" -B "$web_build" -DKELTA_NATIVE_BUILD="$native" -DKELTA_WERROR=ON \
  >"$web_build.configure.log" 2>&1 || { cat "$web_build.configure.log" >&2; exit 1; }
cmake --build "$web_build" -j 8
# The walk through the page, its loading and server, then the faults around it (storage,
# uploads, names, tabs).
status=0
for test in kelta_web_test loading_test server_test work_kept_test; do
  rc=0
  node "$here/$test.js" "$web_build/web" || rc=$?
  [[ $rc == 77 ]] && exit 77 # no chromium: each would skip
  [[ $rc == 0 ]] || status=1
done
exit $status
