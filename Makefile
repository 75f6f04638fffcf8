# Everything on a fresh Debian machine: `make run` and `make test` set up, build and go.
# `make run` installs and builds only what the program needs; `make test`, `make web` and
# `make deb` install and build the rest (tools/setup.sh says which packages are for what).
# The build tool's own "Entering directory" lines say nothing a person needs.
MAKEFLAGS += --no-print-directory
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

.PHONY: all setup setup-test setup-web setup-deb configure build asan run test fuzz bench \
  format tidy clean web serve install deb release

all: build

setup:
	@bash tools/setup.sh run
setup-test:
	@bash tools/setup.sh test
setup-web:
	@bash tools/setup.sh web
setup-deb:
	@bash tools/setup.sh deb

# Our own builds treat warnings as errors (CMake's default leaves them warnings, so that
# another compiler's new warning does not stop someone else's build).
configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKELTA_WERROR=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

asan: setup-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTA_WERROR=ON -DKELTA_SANITIZE=ON -DKELTA_FUZZ=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Only the program: a build folder made here keeps CMake's default for warnings, one made
# by make build or make test keeps its own.
run: setup
	@echo "run: configuring the build in $(BUILD)/ and building kelta alone"
	@mkdir -p $(BUILD) && cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  >$(BUILD)/configure.log 2>&1 || { cat $(BUILD)/configure.log; exit 1; }
	cmake --build $(BUILD) -j $(JOBS) --target kelta
	./$(BUILD)/kelta

# clang-tidy's checks, every test, then every test again under the sanitizers with a short run
# of each fuzz target (the real-window and browser tests only once). The browser build is
# built before the tests, which build nothing.
test: setup-test build asan tidy
	KELTA_WEB_JOBS=$(JOBS) cmake --build $(BUILD) -j $(JOBS) --target web_for_tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -E '^(window|web)\.'

fuzz: asan
	@for target in $(ASAN_BUILD)/*_fuzz; do \
	  echo "== $$target ($(FUZZ_SECONDS) s)"; \
	  bash tests/fuzz/run.sh $$target $(FUZZ_SECONDS) keep || exit 1; \
	done

# The font tables and the picture generator come from the native build.
web: setup-web configure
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
deb: setup-deb
	bash tools/deb.sh . . $(JOBS)

bench: setup-test build
	bash bench/run.sh $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# The bugprone and performance checks and the naming rule of .clang-tidy over the program's
# sources (the browser's need emscripten's headers). The build's flags are GCC's: a warning
# option only GCC knows (-Wno-restrict) is no error of clang's.
tidy: setup-test build
	git ls-files 'src/*.cpp' | grep -v '^src/platform/web/\|^src/app/web_' | \
	  xargs -P $(JOBS) -n 8 clang-tidy -p $(BUILD) --quiet --extra-arg=-Wno-unknown-warning-option

# A Release build of everything with warnings as errors, in RELEASE_BUILD: the optimiser of
# a packager's build type warns where ours does not.
RELEASE_BUILD ?= build-release
release: setup-test
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DKELTA_WERROR=ON
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD) $(RELEASE_BUILD) web kelta_*.deb kelta-dbgsym_*.deb
