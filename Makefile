# The two everyday commands: `make run` and `make test`.
# Both install what a fresh Debian 12 / Ubuntu machine lacks, then configure and build.
# `make bench` times the editing paths in a Release build and writes docs/performance.md.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
BENCH_DIR ?= build-bench
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

APT_PACKAGES := cmake g++ make qt6-base-dev qt6-base-dev-tools libqt6test6 qt6-qpa-plugins libgl-dev \
                xvfb xauth x11-utils desktop-file-utils dpkg-dev libbenchmark-dev libxcb1-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test bench package clean

all: build

deps:
	@missing=""; \
	for p in $(APT_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd $(BUILD_DIR)/stage && ./ze_dramkit

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Start-up is timed on a real X server, so the whole run sits under a private Xvfb.
bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_DIR) -j $(JOBS) --target ze_bench
	xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" \
	  $(BENCH_DIR)/bench/ze_bench --markdown=$(CURDIR)/docs/performance.md

package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
