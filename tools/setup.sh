#!/usr/bin/env bash
# Installs what Kelta needs on a Debian machine, for one purpose at a time, skipping what is
# there. Each step prints one line saying what it does; the package tools' own output goes to
# a log that is shown only when they fail.
# Usage: tools/setup.sh [run | test | web | deb]...  (run when none is given)
#   run   build and run the program (make run, make build)
#   test  everything make test needs: the tests, the browser build and the package
#   web   the browser build (make web, make serve)
#   deb   the Debian package (make deb)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# One list per purpose: a package goes on a line of its own, or beside its fellows, with a
# comment saying what needs it.
run_packages=(
  cmake make g++ pkg-config # the build
  libsdl2-dev libx11-dev # the window
  libpng-dev zlib1g-dev  # PNG export and import; the font data are gzipped
  hershey-fonts-data console-setup-linux # the fonts, converted at build time
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev # the unit tests and the benchmarks
  xvfb xauth x11-utils xdotool imagemagick icoutils python3-pil # the real-window tests
  xclip # the clipboard test's other program: reads and writes the X CLIPBOARD by target
  openbox # a window manager, for the test of full screen (which the window manager grants)
  clang # the sanitizer build and its fuzz targets (libFuzzer; its runtime is added below)
  clang-format clang-tidy # the format check of make test, and make tidy
  chromium # the browser build's test, in headless Chromium
)
web_packages=(
  emscripten # the compiler of the browser build (it brings node, which make serve runs)
  node-acorn # tools/web-bundle.js reads the page's modules with acorn and acorn-globals
)
deb_packages=(
  # dpkg-buildpackage, and the checks of the package's files: the manual page from its scdoc
  # source, the desktop entry, the AppStream metainfo, the package itself.
  debhelper dpkg-dev lintian scdoc man-db desktop-file-utils appstream
)

purposes=("$@")
[[ ${#purposes[@]} -gt 0 ]] || purposes=(run)
wanted=("${run_packages[@]}")
what=()
npm_tests=
for purpose in "${purposes[@]}"; do
  case $purpose in
  run) what+=("building and running Kelta") ;;
  test)
    wanted+=("${test_packages[@]}" "${web_packages[@]}" "${deb_packages[@]}")
    # The sanitizer and libFuzzer runtime of the clang the Makefile calls: the unversioned
    # `clang` on PATH, whichever version that is; Debian's default one when there is none yet.
    if command -v clang >/dev/null; then
      wanted+=("libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev")
    else
      wanted+=(libclang-rt-dev)
    fi
    what+=("building Kelta and running all of its tests")
    npm_tests=yes
    ;;
  web)
    wanted+=("${web_packages[@]}")
    what+=("building Kelta for the browser")
    ;;
  deb)
    wanted+=("${deb_packages[@]}")
    what+=("building Kelta's Debian package")
    ;;
  *)
    echo "usage: tools/setup.sh [run | test | web | deb]..." >&2
    exit 2
    ;;
  esac
done
describe=${what[0]}
for phrase in "${what[@]:1}"; do describe+=" and $phrase"; done

log=${TMPDIR:-/tmp}/kelta-setup-$(id -u).log
: >"$log"
quietly() {
  "$@" >>"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    echo "setup: '$*' failed; the end of its output is above (all of it in $log)" >&2
    exit 1
  }
}

missing=()
for p in "${wanted[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# The browser test drives Chromium with npm's playwright-core; a Node.js from elsewhere may
# bring its own npm.
if [[ -n $npm_tests ]] && ! command -v npm >/dev/null; then missing+=(npm); fi
if [[ ${#missing[@]} -eq 0 ]]; then
  echo "setup: the Debian packages for $describe are installed"
else
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  echo "setup: installing ${#missing[@]} Debian packages for $describe" \
    "(apt-get${sudo:+ through sudo}): ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  quietly "${sudo[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
  quietly "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

# The browser test's npm packages, exactly as locked, into tests/web/node_modules.
web_tests=$here/../tests/web
if [[ -n $npm_tests ]]; then
  if [[ ! -f $web_tests/node_modules/.package-lock.json ||
        $web_tests/package-lock.json -nt $web_tests/node_modules/.package-lock.json ]]; then
    echo "setup: installing the browser test's npm packages (tests/web/package-lock.json)" \
      "into tests/web/node_modules"
    (cd "$web_tests" && quietly npm ci --no-audit --no-fund --loglevel=error)
  else
    echo "setup: the browser test's npm packages are installed (tests/web/node_modules)"
  fi
fi
