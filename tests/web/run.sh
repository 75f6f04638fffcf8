#!/usr/bin/env bash
# The browser test as ctest runs it: drives the browser build in the native build dir's
# web-build/ (tests/web/build.sh made it, through the target web_for_tests) in headless
# Chromium. The test builds nothing itself.
# Usage: tests/web/run.sh NATIVE_BUILD_DIR TEST (kelta_web_test, loading_test, server_test,
# work_kept_test, record_test)
# Exit code 77 means "skipped" (no emscripten or no chromium on this machine).
set -euo pipefail

native=$(cd "${1:?usage: run.sh NATIVE_BUILD_DIR TEST}" && pwd)
test=${2:?usage: run.sh NATIVE_BUILD_DIR TEST}
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v em++ >/dev/null || ! command -v emcmake >/dev/null; then
  echo "SKIP: emscripten is not installed (tools/setup.sh test installs it)"
  exit 77
fi
if [[ ! -d $here/node_modules/playwright-core ]]; then
  echo "FAIL: playwright-core is not installed: run tools/setup.sh test (npm ci in tests/web)" >&2
  exit 1
fi

web_build=$native/web-build
[[ -f $web_build/web/kelta.js ]] || {
  echo "FAIL: no browser build in $web_build: cmake --build $native --target web_for_tests" >&2
  exit 1
}
exec node "$here/$test.js" "$web_build/web"
