# Writes DIR/sw.js from WORKER with its cache named after the build: a hash of the three
# files it keeps, so a new build replaces what browsers keep.
# Usage: cmake -DDIR=<page dir> -DWORKER=<sw.js template> -P tools/web-worker.cmake
set(content "")
foreach(name index.html kelta.js kelta.wasm)
  file(SHA256 ${DIR}/${name} hash)
  string(APPEND content ${hash})
endforeach()
string(SHA256 build "${content}")
string(SUBSTRING ${build} 0 16 build)
file(READ ${WORKER} worker)
string(REPLACE "@KELTA_BUILD@" ${build} worker "${worker}")
file(WRITE ${DIR}/sw.js.tmp "${worker}")
file(RENAME ${DIR}/sw.js.tmp ${DIR}/sw.js)
