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

# Every transfer with every fault kind at every exchange, as a table.
fault-matrix: build
	@KELDRIN_FAULT_MATRIX=full KELDRIN_BIN=$(CURDIR)/$(BUILD)/bin $(BUILD)/tests/pcxfer_fault_matrix \
	  | grep -E '^fault matrix:|FAILED|Failure' ; true
	@KELDRIN_FAULT_MATRIX=full KELDRIN_BIN=$(CURDIR)/$(BUILD)/bin $(BUILD)/tests/vkt8_fault_matrix \
	  | grep -E '^fault matrix:|FAILED|Failure' ; true

bench: build
	@bash scripts/bench.sh $(BUILD)

format:
	@bash scripts/format.sh

format-check: deps
	@bash scripts/format.sh --check

clean:
	rm -rf $(BUILD)
