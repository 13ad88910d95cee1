# The two commands of the README:
#   make run    build and play the show (records it to a file when there is no display)
#   make test   build and pass every test, also under ASan/UBSan, and the DOS program in DOSBox
# Others: make build, make dos, make run-dos, make web, make run-web, make bench, make clean.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
DOS_BUILD := build-dos
ASAN_BUILD := build-asan

HOST_PACKAGES := build-essential cmake pkg-config googletest libgtest-dev libgmock-dev \
                 libbenchmark-dev libsdl2-dev libpng-dev libgif-dev ffmpeg \
                 zlib1g-dev console-setup-linux libx11-dev xvfb
DOS_PACKAGES := clang lld dosbox
WEB_BUILD := build-web
WEB_PACKAGES := emscripten
WEB_TEST_PACKAGES := chromium
WEB_TESTS := tests/web
# Emscripten's tools look for their Node modules in Debian's folder.
WEB_ENV := NODE_PATH=/usr/share/nodejs
NODE := node --no-experimental-fetch

.PHONY: all deps dos-deps web-deps web-test-deps web-native-tools build build-asan test test-host test-asan test-dos test-web test-package \
        run dos run-dos web run-web bench clean

all: build

deps:
	@tools/install-deps.sh $(HOST_PACKAGES)

dos-deps:
	@tools/install-deps.sh $(DOS_PACKAGES)

# npm comes with Debian's nodejs or as its own package.
web-deps:
	@tools/install-deps.sh $(WEB_PACKAGES)
	@command -v npm >/dev/null || tools/install-deps.sh npm

web-test-deps: web-deps $(WEB_TESTS)/node_modules/.package-lock.json
	@tools/install-deps.sh $(WEB_TEST_PACKAGES)

# The test's Node packages, exactly as the lock file pins them.
$(WEB_TESTS)/node_modules/.package-lock.json: $(WEB_TESTS)/package-lock.json | web-deps
	@echo "== Installing the web tests' Node packages ($(WEB_TESTS)/package-lock.json)"
	cd $(WEB_TESTS) && npm ci --no-audit --no-fund

$(BUILD)/CMakeCache.txt: | deps
	@echo "== Configuring $(BUILD)/"
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DMX_DOS_BINARY_DIR=$(CURDIR)/$(DOS_BUILD) -DMX_WEB_BINARY_DIR=$(CURDIR)/$(WEB_BUILD)

build: deps $(BUILD)/CMakeCache.txt
	@echo "== Building $(BUILD)/"
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	@echo "== Configuring $(ASAN_BUILD)/ (AddressSanitizer + UndefinedBehaviorSanitizer)"
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSCROLLER_SANITIZE=ON

build-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	@echo "== Building $(ASAN_BUILD)/"
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit_tests

test: test-host test-asan test-dos test-web test-package
	@echo "== All tests passed"

test-host: build
	@echo "== Running tests ($(BUILD)/)"
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	@echo "== Running tests under ASan/UBSan ($(ASAN_BUILD)/)"
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE slow

test-dos: dos build
	@echo "== DOS program in DOSBox"
	@tests/dos/e2e.sh
	@tests/dos/calibration.sh $(BUILD)/tools/pace
	@echo "== examples/hello in DOSBox"
	@tests/dos/program.sh $(DOS_BUILD)/HELLO.COM '^Hello from mx: frames shown: [0-9]+\.'
	@echo "== The examples in DOSBox"
	@tests/dos/examples.sh $(DOS_BUILD)

test-web: build web web-test-deps
	@echo "== The web page: golden refreshes under Node, the page in headless Chromium"
	$(NODE) --test $(WEB_TESTS)/

# A project of its own against the installed package: demo, DEMO.COM and its
# page built and played (the package and the project stay in build/package-check).
# (Configured again first: the build may have been configured before the DOS
# and web tools were installed, and its install builds those too.)
test-package: build dos web web-test-deps
	@echo "== A project of its own on the installed package"
	@cmake -S . -B $(BUILD) >/dev/null
	@tests/package/outside.sh $(BUILD)

run: build
	@tools/run-show.sh $(BUILD)

# The DOS programs, with the project's toolchain for clang -m16 and lld.
dos: dos-deps
	@echo "== Building the DOS programs in $(DOS_BUILD)/"
	cmake -S . -B $(DOS_BUILD) --toolchain $(CURDIR)/cmake/mx-dos-toolchain.cmake
	cmake --build $(DOS_BUILD) -j $(JOBS)
	@for program in $(DOS_BUILD)/*.COM; do echo "$$program: $$(stat -c %s $$program) bytes"; done
	@size=$$(stat -c %s $(DOS_BUILD)/SCROLLER.COM); [ $$size -le 20480 ] || \
	  echo "note: SCROLLER.COM is $$size bytes, over the goal of 20480"

run-dos: dos
	platform/dos/run-dosbox.sh $(DOS_BUILD)/SCROLLER.COM

# The web build takes its text-mode font from the Linux build's generator, and
# its link preview's picture from the Linux program.
TEXT_FONT_TOOL := $(CURDIR)/$(BUILD)/emu/make_text_font
NATIVE_PROGRAM := $(CURDIR)/$(BUILD)/scroller

# The examples' Linux programs take the gallery's pictures.
EXAMPLES := hello sprites panel palette mirror modes scroll
GALLERY := web/gallery

web-native-tools: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target make_text_font scroller $(EXAMPLES)

# The gallery builder's Node packages (highlight.js), exactly as the lock file pins them.
$(GALLERY)/node_modules/.package-lock.json: $(GALLERY)/package-lock.json | web-deps
	@echo "== Installing the gallery's Node packages ($(GALLERY)/package-lock.json)"
	cd $(GALLERY) && npm ci --no-audit --no-fund

# Configured again when this file changes, so that a build folder made before
# gets new settings.
$(WEB_BUILD)/CMakeCache.txt: Makefile | web-deps
	@echo "== Configuring $(WEB_BUILD)/ (Emscripten)"
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DSCROLLER_TEXT_FONT_TOOL=$(TEXT_FONT_TOOL) -DSCROLLER_NATIVE_PROGRAM=$(NATIVE_PROGRAM)

web: web-deps web-native-tools $(WEB_BUILD)/CMakeCache.txt $(GALLERY)/node_modules/.package-lock.json
	@echo "== Building the web page in $(WEB_BUILD)/page/"
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "== Building the examples gallery in $(WEB_BUILD)/gallery/"
	$(NODE) $(GALLERY)/make_gallery.mjs --native $(BUILD) --web $(WEB_BUILD) --out $(WEB_BUILD)/gallery
	@echo "== The show's page is in $(WEB_BUILD)/page/, the gallery in $(WEB_BUILD)/gallery/ (the show at show/): make run-web serves the gallery"

run-web: web
	@tools/run-web.sh $(WEB_BUILD)/gallery

bench: build dos web
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true
	@bench/dos_program.sh
	$(NODE) bench/web_bench.mjs

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DOS_BUILD) $(WEB_BUILD)
