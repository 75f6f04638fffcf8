# Everything on a fresh Debian machine: `make run` and `make test` set up, build and go.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
# The sanitizer build (clang, AddressSanitizer + UndefinedBehaviorSanitizer) with the fuzz targets.
ASAN_BUILD ?= build-asan
FUZZ_SECONDS ?= 60
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
JOBS ?= $(shell nproc)
# The browser build: emcmake over the same CMakeLists.txt in WEB_BUILD, the page in web/,
# served on 127.0.0.1:WEB_PORT.
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
# make install: into DESTDIR (empty: the machine itself) under PREFIX.
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all setup configure build asan run test fuzz bench format tidy clean web serve \
  install deb

all: build

setup:
	@bash tools/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKELTA_WERROR=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

asan: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTA_WERROR=ON -DKELTA_SANITIZE=ON -DKELTA_FUZZ=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kelta

# clang-tidy's checks, every test, then every test again under the sanitizers with a short run
# of each fuzz target (the real-window and browser tests only once).
test: build asan tidy
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -E '^(window|web)\.'

fuzz: asan
	@for target in $(ASAN_BUILD)/*_fuzz; do \
	  echo "== $$target ($(FUZZ_SECONDS) s)"; \
	  bash tests/fuzz/run.sh $$target $(FUZZ_SECONDS) keep || exit 1; \
	done

# The font tables and the picture generator come from the native build.
web: configure
	cmake --build $(BUILD) -j $(JOBS) --target kelta_core picturegen
	emcmake cmake -S . -B $(WEB_BUILD) -DKELTA_NATIVE_BUILD=$(abspath $(BUILD)) \
	  -DKELTA_WEB_DIR=$(abspath web) -DKELTA_WERROR=ON
	cmake --build $(WEB_BUILD) -j $(JOBS)

serve: web
	node tools/serve-web.js web $(WEB_PORT)

# A build that is there is not configured again, so that `sudo make install` after `make build`
# leaves the build folder to its owner.
install:
	@[ -f $(BUILD)/CMakeCache.txt ] || $(MAKE) build
	cmake --build $(BUILD) -j $(JOBS) --target kelta kelta_desktop_files
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, built by dpkg-buildpackage on a copy of the sources: kelta_*.deb here.
deb: setup
	bash tools/deb.sh . . $(JOBS)

bench: build
	bash bench/run.sh $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# The bugprone and performance checks and the naming rule of .clang-tidy over the program's
# sources (the browser's need emscripten's headers).
tidy: build
	git ls-files 'src/*.cpp' | grep -v '^src/platform/web/\|^src/app/web_' | \
	  xargs -P $(JOBS) -n 8 clang-tidy -p $(BUILD) --quiet

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD) web kelta_*.deb kelta-dbgsym_*.deb
