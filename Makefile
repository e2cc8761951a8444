# The two set-up commands of README.md, and the ones a developer uses.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test fuzz demo bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 900
	@scripts/run-fuzz 20

fuzz: deps
	@scripts/run-fuzz $(or $(SECONDS),60)

demo: build
	@scripts/demo $(BUILD)

bench: build
	@scripts/bench $(BUILD)

clean:
	rm -rf $(BUILD)
