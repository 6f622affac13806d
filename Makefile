# make run: build the program, then play the show.   make test: build, then run every test.
# make package: the Debian package zarno2_<version>_<arch>.deb, built as Debian builds.
# make web: the show as a web page in build-web/ (with what it needs: make web-deps).
# All install what is missing from Debian's packages when run as root.

BUILD      ?= build
ASAN_BUILD ?= build-asan
PKG_BUILD  ?= build-pkg
WEB_BUILD  ?= build-web
JOBS       ?= $(shell nproc)
PACKAGES   := cmake g++ make pkg-config libsdl2-dev libxmp-dev libpng-dev libgtest-dev libgmock-dev \
              libbenchmark-dev ffmpeg clang libclang-rt-14-dev \
              dpkg-dev file lintian desktop-file-utils appstream man-db groff-base \
              xvfb xauth xdotool x11-utils
# Debian's npm where no npm is installed; tests/web/package-lock.json pins the browser driver.
WEB_PACKAGES := emscripten chromium firefox-esr dpkg-dev $(if $(shell command -v npm),,npm)
DRIVER     := tests/web/node_modules/.installed
# Optimised emcc calls need node-acorn; node must not offer fetch to emcc's generated code
# (tests/web/build_page.cmake, which brings the page up to date before the browser tests, too).
EMCC_ENV   := NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
# The browser test runs with `make test` wherever emcc and chromium are installed.
HAVE_WEB   := $(if $(and $(shell command -v emcc),$(shell command -v chromium)),yes)

.PHONY: all deps web-deps build run test test-asan web bench bench-web package clean

all: build

# The Debian packages of $(1) that are not installed yet, installed (apt-get flags $(2)) when
# run as root, else named with the command that installs them.
define install-missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:" $$missing; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $(2) $$missing; \
	  else \
	    echo "Missing packages. Install them with:"; \
	    echo "  sudo apt-get update && sudo apt-get install -y" $$missing; \
	    exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install-missing,$(PACKAGES),)

# Emscripten, Chromium and Firefox ESR, the browser driver from npm, and Debian's sources (for
# libxmp), whose deb-src entry is added here. After deps, never beside it: one apt-get at a time,
# also under make -j.
web-deps: deps
	$(call install-missing,$(WEB_PACKAGES),--no-install-recommends)
	@$(MAKE) --no-print-directory $(DRIVER)
	@if ! apt-cache showsrc libxmp 2>/dev/null | grep -q '^Package:'; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    bash web/add-deb-src.sh && apt-get update; \
	  else \
	    echo "No deb-src entry for Debian's archive. Add one with:"; \
	    echo "  sudo bash web/add-deb-src.sh && sudo apt-get update"; \
	    exit 1; \
	  fi; \
	fi

# puppeteer-core as the lockfile has it, without a browser of its own (the tests drive Debian's).
$(DRIVER): tests/web/package-lock.json tests/web/package.json
	cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
	touch $@

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# The program alone is built (no tests, no benchmarks) and started here, so that its screenshots
# land where make was run. It finds out itself whether a window can be shown; exit code 1
# before any show is its "no display here".
run: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS) --target zarno2
	@$(BUILD)/zarno2; status=$$?; \
	  if [ $$status -ne 1 ]; then exit $$status; fi; \
	  echo "No display here: recording the show to zarno2.mp4 instead."; \
	  $(BUILD)/zarno2 --record zarno2.mp4 --sound gus

test: build test-asan $(if $(HAVE_WEB),web)
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZARNO_SANITIZE=ON -DZARNO_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=0 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# The page needs the native build's pack, module and font, and its libraries compiled for the browser.
web: build web-deps
	bash web/build-libraries.sh $(abspath $(WEB_BUILD))/libraries
	$(EMCC_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DZARNO_NATIVE_BUILD=$(abspath $(BUILD))
	$(EMCC_ENV) cmake --build $(WEB_BUILD) -j$(JOBS)

bench: build
	$(BUILD)/zarno2_bench
	bash bench/show_speed.sh $(BUILD)
	bash bench/export_speed.sh $(BUILD) 3

bench-web: web
	node bench/web_bench.mjs $(abspath $(BUILD)) $(abspath $(WEB_BUILD))

# Debian's compiler and linker flags, hardening included; the install strips the programs.
package: deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B $(PKG_BUILD) -DCMAKE_BUILD_TYPE=None -DZARNO_BENCH=OFF \
	  -DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(PKG_BUILD) -j$(JOBS)
	rm -f $(PKG_BUILD)/zarno2_*.deb zarno2_*.deb
	cd $(PKG_BUILD) && cpack
	cp $(PKG_BUILD)/zarno2_*.deb .
	@ls zarno2_*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PKG_BUILD) $(WEB_BUILD)
