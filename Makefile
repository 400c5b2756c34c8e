# The two everyday commands: `make run` and `make test`.
# Both install what a fresh Debian 12 / Ubuntu machine lacks for them, then configure and build.
# `make test-sanitize` runs every test under ASan and UBSan, `make fuzz` runs the fuzzers.
# `make bench` times the editing paths in a Release build and writes docs/performance.md.
# `make windows` builds the Windows programs and their zip with MinGW against a Qt it builds
# once per machine; `make test-windows` runs the tests under Wine.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
BENCH_DIR ?= build-bench
WINDOWS_DIR ?= build-windows

# Each target installs what it needs and no more. Building and running: Qt 6 with Core5Compat
# (GBK on a Qt without ICU), the platform plugins and one font for the Chinese texts.
RUN_PACKAGES := cmake g++ make qt6-base-dev qt6-base-dev-tools qt6-5compat-dev qt6-qpa-plugins \
                fonts-wqy-microhei
# A virtual X server for `xvfb-run -a make run` on a machine without a display.
HEADLESS_PACKAGES := xvfb xauth
# The packages: dpkg-shlibdeps finds their library dependencies; CPack's DEB generator runs
# `file` on every installed file.
PACKAGE_PACKAGES := dpkg-dev file
# The tests: X servers and input events for the windows, the package checks (every font of the
# window package's Depends alternatives, lintian, AppStream, desktop files), Ninja for the
# multi-config build and ccache, which spares its repeated compiles; mandoc and man-db lint the
# man pages, bash and zsh run zdk's completions, and mount (not in every minimal system) gives
# the package test its private view of build/stage.
TEST_PACKAGES := $(HEADLESS_PACKAGES) $(PACKAGE_PACKAGES) libxcb1-dev x11-utils xdotool \
                 desktop-file-utils ninja-build ccache lintian appstream fonts-noto-cjk \
                 fonts-droid-fallback fonts-dejavu-core mandoc man-db zsh \
                 mount
BENCH_PACKAGES := $(HEADLESS_PACKAGES) libxcb1-dev libxcb-damage0-dev libxcb-xtest0-dev
CLANG_PACKAGES := clang-14 libclang-rt-14-dev
# The Windows build: MinGW-w64, Ninja, dpkg-source for Qt's Debian sources, zip; Wine, a
# virtual X server and input events for its tests.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix ninja-build dpkg-dev zip wine wine64 \
                    $(HEADLESS_PACKAGES) xdotool x11-utils xclip
CLANG := -DCMAKE_CXX_COMPILER=clang++-14

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Installs those of the given packages that are missing, with one apt run.
define apt_ensure
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi
endef

# Sanitizer reports go to files, so that one from a tool run by a test is not lost in a pipe.
SANITIZER_LOGS = $(abspath $(SANITIZE_DIR))/sanitizer-logs
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:log_path=$(SANITIZER_LOGS)/asan \
                UBSAN_OPTIONS=print_stacktrace=1:log_path=$(SANITIZER_LOGS)/ubsan

.PHONY: all deps deps-headless deps-package deps-test deps-clang deps-bench configure \
        configure-tests build build-tests run test test-sanitize fuzz bench package clean \
        deps-windows windows test-windows

all: build

deps:
	$(call apt_ensure,$(RUN_PACKAGES))

deps-headless:
	$(call apt_ensure,$(HEADLESS_PACKAGES))

deps-package: deps
	$(call apt_ensure,$(PACKAGE_PACKAGES))

deps-test: deps
	$(call apt_ensure,$(TEST_PACKAGES))

deps-clang: deps
	$(call apt_ensure,$(CLANG_PACKAGES))

deps-bench: deps
	$(call apt_ensure,$(BENCH_PACKAGES))

deps-windows: deps
	$(call apt_ensure,$(WINDOWS_PACKAGES))

# A build for running configures without the tests, whose tools it has not installed; the
# tests switch them on in the same build folder.
$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=OFF

configure: deps $(BUILD_DIR)/CMakeCache.txt

configure-tests: deps-test configure
	@grep -q '^BUILD_TESTING:BOOL=ON$$' $(BUILD_DIR)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-tests: configure-tests
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The window needs a display; without one Qt aborts, so say what to do instead.
run: build
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "make run needs a display (DISPLAY or WAYLAND_DISPLAY); without one:"; \
	  echo "  make deps-headless && xvfb-run -a make run"; \
	  exit 1; \
	fi
	cd $(BUILD_DIR)/stage && ./ze_dramkit

test: build-tests
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps-test deps-clang
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CLANG) -DZE_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	rm -rf $(SANITIZER_LOGS) && mkdir -m 1777 $(SANITIZER_LOGS)
	cd $(SANITIZE_DIR) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS); status=$$?; \
	if [ -n "$$(ls -A $(SANITIZER_LOGS))" ]; then cat $(SANITIZER_LOGS)/*; exit 1; fi; \
	exit $$status

fuzz: deps-clang
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CLANG) -DZE_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target ze_fuzzers
	fuzz/run_fuzzers.sh $(FUZZ_DIR)/fuzz fuzz/corpus $(FUZZ_SECONDS)

# Start-up is timed on a real X server, so the whole run sits under a private Xvfb.
bench: deps-bench
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DZE_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS) --target ze_bench
	xvfb-run -a -s "-screen 0 2560x1200x24 -nolisten tcp" \
	  $(BENCH_DIR)/bench/ze_bench --markdown=$(CURDIR)/docs/performance.md

# The host's build gives the samplegen that makes the Windows samples, so they are the Linux
# build's bytes.
windows: deps-windows build
	JOBS=$(JOBS) packaging/windows/build_windows.sh $(WINDOWS_DIR) $(BUILD_DIR)

test-windows: windows build-tests
	JOBS=$(JOBS) packaging/windows/test_windows.sh $(WINDOWS_DIR) $(BUILD_DIR)

package: deps-package build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(BENCH_DIR) $(WINDOWS_DIR)
