#!/usr/bin/env bash
# The browser test as ctest runs it: builds Kelta for the browser into the native build dir
# (its web/ and web-obj/) and drives it in headless Chromium.
# Usage: tests/web/run.sh NATIVE_BUILD_DIR
# Exit code 77 means "skipped" (no emscripten or no chromium on this machine).
set -euo pipefail

native=$(cd "${1:?usage: run.sh NATIVE_BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v em++ >/dev/null; then
  echo "SKIP: em++ is not installed (tools/setup.sh installs emscripten)"
  exit 77
fi
if [[ ! -d $here/node_modules/playwright-core ]]; then
  echo "FAIL: playwright-core is not installed: run tools/setup.sh (npm ci in tests/web)" >&2
  exit 1
fi

bash "$here/../../tools/build-web.sh" "$native" "$native/web" "$native/web-obj"
exec node "$here/kelta_web_test.js" "$native/web"
