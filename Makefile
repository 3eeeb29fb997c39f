# Ostrel: the front door. `make run` and `make test` are all a new machine needs.
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_COMMON := -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# Paths relative to the checkout, so that every clone shares one compiler cache. Debug builds
# would otherwise hash the working folder too, and a second clone would rebuild them in full.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all bootstrap ui shell backend build build-asan run test fuzz bench format clean deb release

all: build

bootstrap:
	@./scripts/bootstrap

ui: bootstrap
	@if [ -f ui/package.json ]; then cd ui && npm run build --silent; fi

shell: ui
	cmake -S shell -B $(BUILD)/shell $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(BUILD)/shell -j $(JOBS)

backend: bootstrap
	@if [ -f backend/CMakeLists.txt ]; then \
	  cmake -S backend -B $(BUILD)/backend $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF && \
	  cmake --build $(BUILD)/backend -j $(JOBS); fi

build: ui shell backend

# Debug builds with AddressSanitizer and UBSan, used by the C++ unit tests.
build-asan: ui
	cmake -S shell -B $(BUILD)/shell-asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=ON
	cmake --build $(BUILD)/shell-asan -j $(JOBS)
	@if [ -f backend/CMakeLists.txt ]; then \
	  cmake -S backend -B $(BUILD)/backend-asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=ON && \
	  cmake --build $(BUILD)/backend-asan -j $(JOBS); fi

# ostrel_{version}_amd64.deb and ostrel-server_{version}_amd64.deb in $(BUILD)/deb.
deb: build
	@BUILD=$(BUILD) ./scripts/package-deb

run: build
	@./scripts/run

test: build build-asan
	@./scripts/test

fuzz: bootstrap
	@./scripts/fuzz $(FUZZ_SECONDS)

bench: build
	@./scripts/bench

format:
	@git ls-files '*.cpp' '*.hpp' '*.h' | xargs -r clang-format -i

clean:
	rm -rf $(BUILD)
