// The copies of Clean, Cutter, the Ranger and Map EOS on a 64K-record
// program with 31 segment marks, and Merge of eight 8K-record programs,
// against a plain sequential copy in 64 KB blocks.  Goals: each copy under
// 8 ms and within 40 x the plain copy, Map EOS under 10 ms, Merge under
// 10 ms, all linear in the records.  Each copy is also run on a program of
// one network (17 records with its mark) for the part of a run that does not
// grow with the records.
#include <algorithm>
#include <string>

#include "bench_support.h"
#include "ladtools/environment.h"
#include "ladtools/ranger.h"
#include "ladtools/segments.h"
#include "platform/files.h"

namespace {

using ladtools_bench::Rec;

// Networks of 16 records (4096 in 64K records) with a mark after every
// 1/32 of them, 31 marks in all.
constexpr int kOneNetwork = 17;
std::vector<uint8_t> Program(int records) {
    const int every = std::max(1, records / 16 / 32);
    return ladtools_bench::BuildProgram(records, [every](int network) {
        const int n = network + 1;
        std::vector<ladder::Node> nodes{Rec(4, 0)};
        for (int k = 0; k < 3; ++k)
            for (const ladder::Node &node : {Rec(0, 3), Rec(8, (3 * n + k) % 512), Rec(9, k),
                                             Rec(0, 1), Rec(12, (3 * n + k) % 256)})
                nodes.push_back(node);
        if (n % every == 0 && n / every <= 31) nodes.push_back(Rec(5, 1));
        return nodes;
    });
}

struct Project : ladtools_bench::Scratch {
    explicit Project(int records) {
        h.files.WriteLines("BIG.EVN", {"1", "256", "256", "16", "2048", "0"});
        h.files.WriteAll("BIG", Program(records));
        for (int k = 1; k <= 8; ++k)
            h.files.WriteAll("PART" + std::to_string(k), Program(8192));
    }
};

void Copy(benchmark::State &state, const ladtools::CopyRequest &request) {
    Project project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ladtools::ErrorList errors(project.h.platform, project.colours);
        errors.Prepare("");
        const std::string copied = ladtools::CopiedEnvironment(project.h.files, "BIG.EVN");
        ladtools::ProgramImage output;
        ladtools::CopyNetworks(project.h.files, errors, "BIG", output, request);
        ladtools::SaveWithEnvironment(project.h.files, "OUT", &output.Bytes(), "OUT.EVN", copied);
    }
}

void BM_Clean(benchmark::State &state) {
    ladtools::CopyRequest request{.remove = true, .insert = true};
    for (int i = 0; i < 32; ++i)
        request.locations[static_cast<std::size_t>(i)] = 100 * i;
    Copy(state, request);
}
BENCHMARK(BM_Clean)->Arg(kOneNetwork)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

// Networks 1000-3000 of the 64K-record program, as many of a smaller one,
// at least network 1.
void BM_Cutter(benchmark::State &state) {
    const int records = static_cast<int>(state.range(0));
    Copy(state, {.first = std::max(1, records * 1000 / 65536),
                 .last = std::max(1, records * 3000 / 65536),
                 .search = true});
}
BENCHMARK(BM_Cutter)->Arg(kOneNetwork)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_Ranger(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    std::vector<ladtools::ParsedRange> ranges;
    for (int i = 0; i < 20; ++i)
        ranges.push_back({i % 2 == 0, 20L * i, 20L * i + 9, 1});
    for (auto _ : state) {
        ladtools::ErrorList errors(project.h.platform, project.colours);
        const std::string copied = ladtools::CopiedEnvironment(project.h.files, "BIG.EVN");
        ladtools::RecordBuffer output;
        ladtools::RangeCopy(project.h.files, errors, "BIG", output, ranges);
        ladtools::SaveWithEnvironment(project.h.files, "OUT", &output.Bytes(), "OUT.EVN", copied);
    }
}
BENCHMARK(BM_Ranger)->Arg(kOneNetwork)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_MapEos(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ladtools::MapEos(project.h.files, "BIG"));
}
BENCHMARK(BM_MapEos)->Arg(kOneNetwork)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_Merge(benchmark::State &state) {
    Project project(64);
    for (auto _ : state) {
        ladtools::ErrorList errors(project.h.platform, project.colours);
        errors.Prepare("");
        ladtools::ProgramImage output;
        for (int k = 1; k <= 8; ++k)
            ladtools::CopyNetworks(project.h.files, errors, "PART" + std::to_string(k), output, {});
        output.Save(project.h.files, "OUT");
    }
}
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond);

BENCHMARK(ladtools_bench::BM_PlainCopy<Project>)
    ->Name("BM_PlainCopy")
    ->Arg(16384)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    using ladtools_bench::Goal;
    std::vector<Goal> goals;
    for (const char *copy : {"Clean", "Cutter", "Ranger"}) {
        const std::string name = std::string("BM_") + copy;
        goals.push_back({Goal::Under, std::string(copy) + " 64K", name + "/65536", "", 8});
        goals.push_back({Goal::Within, std::string(copy) + " 64K / plain copy", name + "/65536",
                         "BM_PlainCopy/65536", 40});
        ladtools_bench::AddLinearity(goals, copy, name, kOneNetwork);
    }
    goals.push_back({Goal::Under, "Map EOS 64K", "BM_MapEos/65536", "", 10});
    ladtools_bench::AddLinearity(goals, "Map EOS", "BM_MapEos", kOneNetwork);
    goals.push_back({Goal::Under, "Merge 8 x 8K", "BM_Merge", "", 10});
    return ladtools_bench::RunWithGoals(argc, argv, goals);
}
