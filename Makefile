# Thin front of the CMake build.  `make run` and `make test` are the two commands of the README.
BUILD  ?= build
PREFIX ?= /usr/local
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build test run bench install fault-matrix format format-check clean

all: build

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

run: build
	@bash scripts/run-demo.sh $(BUILD)

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# Every transfer and every on-line edit with every fault kind at every
# exchange, the cells in child processes side by side (KELDRIN_FAULT_CELLS
# at a time, 48 unless set): one line per transfer and fault kind (cells
# run, cells that held), then the tests that failed.
fault-matrix: build
	@KELDRIN_FAULT_MATRIX=full ctest --test-dir $(BUILD) -R 'FaultMatrix|DamagedFiles' -j $(JOBS) \
	  -V --timeout 3000 > $(BUILD)/fault-matrix.log 2>&1; \
	  sed -n 's/^[0-9]*: //p' $(BUILD)/fault-matrix.log | grep -E '^fault matrix:' | sort; \
	  grep -E 'tests passed|\*\*\*Failed|Failed  ' $(BUILD)/fault-matrix.log; true

bench: build
	@bash scripts/bench.sh $(BUILD)

format:
	@bash scripts/format.sh

format-check: deps
	@bash scripts/format.sh --check

clean:
	rm -rf $(BUILD)
