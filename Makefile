# Two entry points for a fresh Debian 12 machine: `make play` and `make test`.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test test-asan fuzz build build-release package deps deps-test clean

# What building and playing need (no test tools, no server).
deps:
	scripts/install-deps play

# Those and the tools of the suite, the packaging checks and the fuzzers.
deps-test:
	scripts/install-deps test

build: deps-test
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-release: deps
	cmake -S . -B $(BUILD_DIR)-release -DCMAKE_BUILD_TYPE=Release -DPLAZORA_BUILD_TESTS=OFF -DPLAZORA_BUILD_BENCH=OFF
	cmake --build $(BUILD_DIR)-release -j $(JOBS) --target plazora

# Only the game is built: no tests, benchmarks or tools.
play: build-release
	$(BUILD_DIR)-release/plazora $(ARGS)

# The Debian package, in $(BUILD_DIR)-package/: a hardened Release build in
# Debian's games layout (/usr/games, /usr/share/games/plazora).
package: deps-test
	cmake -S . -B $(BUILD_DIR)-package -DCMAKE_BUILD_TYPE=Release -DPLAZORA_BUILD_TESTS=OFF \
	    -DPLAZORA_BUILD_BENCH=OFF -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games
	cmake --build $(BUILD_DIR)-package -j $(JOBS) --target plazora plazora_packaging_files
	cd $(BUILD_DIR)-package && cpack -G DEB

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer (any
# undefined behaviour fails its test). The tests that open a window run
# without leak checking (and so does the message box of a failed windowed
# start): the GL driver and SDL's D-Bus connection keep allocations to the
# end, and the driver is unloaded before the leak report could name it.
# Packaging is left to `make test`: it checks no code of ours
# and takes longer than all the rest on a sanitized binary. -O1 with line
# tables halves the run time of -O0 -g, keeps assertions and still gives
# file and line in every report.
test-asan: deps-test
	cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DPLAZORA_SANITIZE=ON \
	    -DPLAZORA_WERROR=ON -DPLAZORA_BUILD_BENCH=OFF \
	    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --test-dir $(ASAN_BUILD_DIR) --output-on-failure -j $(JOBS) \
	    -E '^(Gui|script\.(package_deb|games_layout_release|fatal_message_box)$$)'
	UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0 \
	    ctest --test-dir $(ASAN_BUILD_DIR) --output-on-failure -j $(JOBS) -R '^(Gui|script\.fatal_message_box$$)'

# Every libFuzzer target for FUZZ_SECONDS each (see scripts/fuzz).
fuzz: deps-test
	scripts/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-release $(BUILD_DIR)-package $(ASAN_BUILD_DIR) build-fuzz
