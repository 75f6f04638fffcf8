#!/usr/bin/env bash
# Builds Kelta for a web browser with Debian's emscripten: the program's sources (all but the
# SDL window, the scripted test device and the desktop main) with the browser backend, into
# OUT_DIR/index.html, kelta.js, kelta.wasm and sw.js. Compiles only what changed.
#
# Usage: tools/build-web.sh NATIVE_BUILD_DIR [OUT_DIR] [OBJ_DIR]
# The native build dir provides the generated font tables and the picture generator (build
# its kelta_core and picturegen targets first; `make web` does).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
native=$(cd "${1:?usage: build-web.sh NATIVE_BUILD_DIR [OUT_DIR] [OBJ_DIR]}" && pwd)
out=${2:-$repo/web}
obj=${3:-$repo/build-web}
mkdir -p "$out" "$obj"
out=$(cd "$out" && pwd)
obj=$(cd "$obj" && pwd)
web_src=$repo/src/platform/web

command -v em++ >/dev/null || { echo "em++ not found: run tools/setup.sh" >&2; exit 1; }
# Debian's emscripten runs its JavaScript tools on the system node, whose modules (acorn)
# live here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

font_tables=$native/generated/font_tables.cpp
picturegen=$native/picturegen
for input in "$font_tables" "$picturegen"; do
  [[ -e $input ]] || { echo "$input is missing: build kelta_core and picturegen in $native" >&2; exit 1; }
done

warnings=(-Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers -Werror)
cxxflags=(-std=c++20 -O2 -fexceptions -I"$repo/src")
# Asyncify lets the program's blocking loops sleep by yielding to the browser; the stack it
# saves must hold the deepest wait (a tool inside a dialog inside the main loop).
ldflags=(-O2 -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072 -sALLOW_MEMORY_GROWTH=1
         -sENVIRONMENT=web -lidbfs.js
         -sEXPORTED_FUNCTIONS=_main,_kelta_web_upload_dir,_kelta_web_unsaved,_kelta_web_dos_names,_malloc,_free
         -sEXPORTED_RUNTIME_METHODS=UTF8ToString)

mkdir -p "$obj/obj" "$out"

# Different flags make every object stale.
stamp="${cxxflags[*]} ${warnings[*]} $(em++ --version | head -1)"
if [[ ! -f $obj/flags.txt || $(cat "$obj/flags.txt") != "$stamp" ]]; then
  rm -rf "$obj/obj"
  mkdir -p "$obj/obj"
  printf '%s' "$stamp" >"$obj/flags.txt"
fi

sources=()
while IFS= read -r file; do sources+=("$file"); done < <(
  cd "$repo" && find src -name '*.cpp' \
    ! -path 'src/platform/sdl/*' ! -path 'src/platform/script/*' ! -path 'src/main.cpp' | sort)

# An object is stale when it is missing or older than its source or any header it read.
stale() {
  local o=$1 src=$2 d=${1%.o}.d dep
  [[ -f $o && -f $d && ! $src -nt $o ]] || return 0
  for dep in $(sed -e 's/^[^:]*://' -e 's/\\$//' "$d"); do
    [[ $dep == *: ]] && continue
    [[ -e $dep && ! $dep -nt $o ]] || return 0
  done
  return 1
}

jobs=()
objects=()
for src in "${sources[@]}"; do
  o=$obj/obj/${src//\//_}
  o=${o%.cpp}.o
  objects+=("$o")
  if stale "$o" "$repo/$src"; then jobs+=("$repo/$src" "$o" strict); fi
done
fonts_o=$obj/obj/font_tables.o
objects+=("$fonts_o")
if stale "$fonts_o" "$font_tables"; then jobs+=("$font_tables" "$fonts_o" quiet); fi

compile() {
  local src=$1 o=$2 mode=$3
  shift 3
  local -a flags=("$@")
  if [[ $mode == quiet ]]; then flags=("${flags[@]/#-W*/-w}"); fi
  echo "em++ ${src#"$REPO"/}"
  em++ "${flags[@]}" -MMD -MP -c "$src" -o "$o"
}
export -f compile
export REPO=$repo

if ((${#jobs[@]})); then
  # xargs puts each job's three words after the shared flags.
  printf '%s\0' "${jobs[@]}" |
    xargs -0 -n 3 -P "$(nproc)" bash -c \
      'n=$#; compile "${@:n-2:1}" "${@:n-1:1}" "${@:n:1}" "${@:1:n-3}"' _ \
      "${cxxflags[@]}" "${warnings[@]}"
fi

# The program's own file: the same tail of pictures the native build appends to kelta.
own=$obj/kelta.exe
pictures=("$repo/assets/top_picture.txt" "$repo/assets/bottom_picture.txt")
if [[ ! -f $own || $picturegen -nt $own || ${pictures[0]} -nt $own || ${pictures[1]} -nt $own ]]; then
  : >"$own.tmp"
  "$picturegen" "$own.tmp" "${pictures[@]}"
  mv "$own.tmp" "$own"
fi

relink=false
for input in "${objects[@]}" "$web_src/page.js" "$own" "$0"; do
  [[ $input -nt $out/kelta.wasm ]] && relink=true
done
[[ -f $out/kelta.wasm && -f $out/kelta.js ]] || relink=true
if $relink; then
  echo "em++ -o ${out#"$repo"/}/kelta.js"
  (cd "$obj" && em++ "${objects[@]}" "${ldflags[@]}" --pre-js "$web_src/page.js" \
    --embed-file kelta.exe@/kelta.exe -o "$out/kelta.js")
fi
cp "$web_src/index.html" "$out/index.html"
# The service worker names its cache after the build: a hash of the three files it keeps.
build_hash=$(cat "$out/index.html" "$out/kelta.js" "$out/kelta.wasm" | sha256sum | cut -c1-16)
sed "s/@KELTA_BUILD@/$build_hash/" "$web_src/sw.js" >"$out/sw.js.tmp"
mv "$out/sw.js.tmp" "$out/sw.js"
echo "Built $out (kelta.wasm $(stat -c %s "$out/kelta.wasm") bytes," \
  "$(gzip -9 -c "$out/kelta.wasm" | wc -c) gzipped)"
