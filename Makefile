# The two everyday commands: `make play` and `make test`. Both install what is missing and build first.
ARGS ?= --levels 3 --autopilot
JOBS ?= $(shell nproc)

.PHONY: all deps play test bench fuzz soak build-dev build-release build-play build-fuzz clean

all: build-release

deps:
	@bash scripts/install-deps

build-dev: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# Only the command line: playing needs neither the benchmarks nor the tools' other programs.
build-play: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target hairrun

build-fuzz:
	@bash scripts/install-deps --fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_targets

play: build-play
	./build/release/apps/hairrun/hairrun play $(ARGS)

test: build-dev
	ctest --preset dev

bench: build-release
	cmake --build --preset release -j $(JOBS) --target benchmarks
	@for b in build/release/bench/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2 || exit 1; done

# make fuzz SECONDS=N [PARALLEL=K]: every fuzz target for N seconds (default 20), K side by side (default
# 1), built with clang and its sanitizers.
SECONDS ?= 20
PARALLEL ?= 1
fuzz: build-fuzz
	bash scripts/fuzz $(SECONDS) $(PARALLEL)

# make soak [LEVELS=N]: N levels in a row on the autopilot (default 1000); fails when memory or time per level grows.
LEVELS ?= 1000
soak: build-play
	bash scripts/soak $(LEVELS)

clean:
	rm -rf build
