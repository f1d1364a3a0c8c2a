# Set-up and build entry points. Every target installs what is missing first.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
INSTALL_BUILD ?= build-install
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
PREFIX     ?= /usr/local
CONFIGURE  := cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps deps-test deps-package build run install deb docs test test-unit test-shuffle test-sanitize test-package fuzz bench screenshots clean

deps:
	@scripts/install-deps

deps-test:
	@scripts/install-deps test

deps-package:
	@scripts/install-deps test package

# The demo and what it needs, nothing else: a first build configures
# without the tests and benchmarks, a later one keeps what it finds.
run: deps
	@test -f $(BUILD)/build.ninja || $(CONFIGURE) -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_EXAMPLES=OFF
	cmake --build $(BUILD) -j $(JOBS) --target korvane-demo
	$(BUILD)/bin/korvane-demo

# The static and the shared library, the public headers, the CMake and
# pkg-config files and korvane-demo into PREFIX, from Release builds of
# their own in $(INSTALL_BUILD)/static and $(INSTALL_BUILD)/shared (never
# the tests' build).
install: deps
	JOBS=$(JOBS) scripts/build-install $(INSTALL_BUILD) $(PREFIX)

# The API reference from the public headers: $(BUILD)/docs/api/html/.
docs: deps-package
	@test -f $(BUILD)/build.ninja || $(CONFIGURE) -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_EXAMPLES=OFF
	cmake --build $(BUILD) --target docs
	@echo "API reference: $(BUILD)/docs/api/html/index.html"

# libkorvane0, libkorvane-dev and korvane-demo in build-deb/, checked with
# lintian.
deb: deps-package
	JOBS=$(JOBS) scripts/build-deb build-deb

build: deps-test
	$(CONFIGURE) -DKORVANE_TESTS=ON -DKORVANE_BENCH=ON -DKORVANE_EXAMPLES=ON
	cmake --build $(BUILD) -j $(JOBS)

test-unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every test program once more, its tests shuffled and repeated in one
# process: no test may lean on what an earlier one left behind.
test-shuffle: build
	scripts/run-shuffled $(BUILD)

$(SAN_BUILD)/build.ninja: | deps-test
	cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON -DKORVANE_BENCH=OFF

test-sanitize: deps-test $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

$(FUZZ_BUILD)/build.ninja: | deps-test
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF

fuzz: deps-test $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	scripts/run-fuzzers $(FUZZ_BUILD)

# The installed package (built in $(INSTALL_BUILD)) and the examples built
# against it (find_package and pkg-config, shared and static,
# add_subdirectory), and the Debian packages.
test-package: deps-package
	JOBS=$(JOBS) scripts/check-package $(INSTALL_BUILD)

test: test-unit test-shuffle test-sanitize fuzz test-package

bench: build
	scripts/run-benchmarks $(BUILD)

screenshots:
	@scripts/install-deps screenshot
	@test -f $(BUILD)/build.ninja || $(CONFIGURE) -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_EXAMPLES=OFF
	cmake --build $(BUILD) -j $(JOBS) --target korvane-demo korvane-gallery korvane-edit
	scripts/screenshots $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(INSTALL_BUILD) build-deb
