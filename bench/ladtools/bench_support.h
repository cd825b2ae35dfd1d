// What the LADTOOLS benchmarks share: the records of the generated
// programs, a scratch project, the physical limits (a plain read and a plain
// copy in 64 KB blocks), and a run that ends with the goals table: each goal
// figured from the minimum and the median of the repetitions, so that load
// on the machine does not decide it.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/colour_table.h"
#include "ladder/node.h"
#include "platform/test/harness.h"

namespace ladtools_bench {

ladder::Node Rec(int code, int value, std::string_view mnemonic = {});

// A program of `records` records: the networks `network(0)`, `network(1)`
// ... as long as each fits whole, the rest fill.
std::vector<uint8_t> BuildProgram(int records,
                                  const std::function<std::vector<ladder::Node>(int)> &network);

// A scratch project whose keyboard never runs dry.
struct Scratch {
    Scratch() { h.keys.maxIdlePolls = 1 << 30; }
    plat::test::Harness h;
    common::ColourTable colours = common::DefaultColourTable();
};

// The physical limits: the file read in 64 KB blocks with every record
// touched, and the file read and written to a new file in 64 KB blocks.
unsigned PlainRead(plat::FileSystem &files, std::string_view name);
void PlainCopy(plat::FileSystem &files, std::string_view from, std::string_view to);

// The physical limit of a copy, as a benchmark: the project's program BIG
// copied, the project made with the benchmark's argument (its records).
template <class Project> void BM_PlainCopy(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    for (auto _ : state)
        PlainCopy(project.h.files, "BIG", "COPY");
}

// A goal on the medians and minima of the named benchmarks (times in ms),
// or a figure shown beside the goals without one of its own.
struct Goal {
    enum Kind {
        Under,     // run under `limit` ms
        Within,    // run within `limit` x base
        Linear,    // run (16K records) a quarter of base (64K), within 25%
        Adds,      // run adds under `limit` ms to base
        Fixed,     // shown: run's time, the cost of a run that is not per record
        PerRecord, // shown: (run - fixed) / (base - fixed), the part that grows
                   // with the records, against Linear's bounds
    };
    Kind kind;
    std::string what;
    std::string run;
    std::string base; // Within, Linear, Adds, PerRecord
    double limit = 0;
    std::string fixed = ""; // PerRecord: the run on a program of one network
};

// The linearity of `what`, benchmarked as name/<records>: the strict goal
// name/16384 against name/65536, then the fixed cost (name/<oneNetwork>, the
// same run on a program of one network) and the ratio of the per-record
// parts, both shown without a goal.
void AddLinearity(std::vector<Goal> &goals, const std::string &what, const std::string &name,
                  int oneNetwork);

// Runs the registered benchmarks (nine repetitions unless the command line
// says otherwise), prints their aggregates and then the goals, side by side.
int RunWithGoals(int argc, char **argv, const std::vector<Goal> &goals);

} // namespace ladtools_bench
