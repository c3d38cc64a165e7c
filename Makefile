# The two everyday commands: `make play` and `make test`. Both install what is missing and build first.
ARGS ?= --levels 3 --autopilot
JOBS ?= $(shell nproc)

.PHONY: all deps play test bench fuzz build-dev build-release build-fuzz clean

all: build-release

deps:
	@bash scripts/install-deps

build-dev: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-fuzz:
	@bash scripts/install-deps --fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

play: build-release
	./build/release/apps/hairrun/hairrun play $(ARGS)

test: build-dev
	ctest --preset dev

bench: build-release
	cmake --build --preset release -j $(JOBS) --target benchmarks
	@for b in build/release/bench/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2 || exit 1; done

# make fuzz SECONDS=N: every fuzz target for N seconds (default 20), built with clang and its sanitizers.
SECONDS ?= 20
fuzz: build-fuzz
	bash scripts/fuzz $(SECONDS)

clean:
	rm -rf build
