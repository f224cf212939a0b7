# Two entry points for a fresh Debian 12 machine: `make play` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test build build-release package deps clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-release: deps
	cmake -S . -B $(BUILD_DIR)-release -DCMAKE_BUILD_TYPE=Release -DPLAZORA_BUILD_TESTS=OFF -DPLAZORA_BUILD_BENCH=OFF
	cmake --build $(BUILD_DIR)-release -j $(JOBS) --target plazora

play: build-release
	$(BUILD_DIR)-release/plazora $(ARGS)

# The Debian package of the release build, in $(BUILD_DIR)-release/.
package: build-release
	cd $(BUILD_DIR)-release && cpack -G DEB

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-release
