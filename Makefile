# The two everyday commands: `make play` and `make test`. Both install what is missing and build first.
ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps play test bench build-dev build-release clean

all: build-release

deps:
	@bash scripts/install-deps

build-dev: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

play: build-release
	./build/release/apps/hairrun/hairrun play $(ARGS)

test: build-dev
	ctest --preset dev

bench: build-release
	cmake --build --preset release -j $(JOBS) --target benchmarks
	@for b in build/release/bench/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2 || exit 1; done

clean:
	rm -rf build
