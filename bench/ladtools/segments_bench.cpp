// The copies of Clean, Cutter, the Ranger and Map EOS on a 64K-record
// program with 31 segment marks, and Merge of eight 8K-record programs,
// against a plain sequential copy in 64 KB blocks.  Goals: each copy under
// 8 ms and within 40 x the plain copy, Map EOS under 10 ms, Merge under
// 10 ms, all linear in the records.
#include <benchmark/benchmark.h>

#include <string>

#include "ladder/environment.h"
#include "ladder/program.h"
#include "ladtools/ranger.h"
#include "ladtools/segments.h"
#include "platform/files.h"
#include "platform/test/harness.h"

namespace {

using ladder::Node;

Node Rec(int code, int value) {
    return {static_cast<uint8_t>(code), static_cast<int16_t>(value), ladder::kBlankMnemonic};
}

// Networks of five records, a mark after every 1/32 of them, fill at the end.
std::vector<uint8_t> Program(int records) {
    ladder::MemoryRecords file;
    const int networks = (records - 64) / 5;
    int p = 1;
    for (int n = 1; n <= networks; ++n) {
        for (const Node &node :
             {Rec(4, 0), Rec(0, 1), Rec(8, n % 512), Rec(0, 1), Rec(12, n % 256)})
            file.Write(p++, node);
        if (n % (networks / 32) == 0 && n / (networks / 32) <= 31) file.Write(p++, Rec(5, 1));
    }
    while (p <= records)
        file.Write(p++, ladder::kFillNode);
    return file.Bytes();
}

struct Project {
    explicit Project(int records) {
        h.keys.maxIdlePolls = 1 << 30;
        h.files.WriteAll("BIG", Program(records));
        for (int k = 1; k <= 8; ++k)
            h.files.WriteAll("PART" + std::to_string(k), Program(8192));
    }
    plat::test::Harness h;
    common::ColourTable colours = common::DefaultColourTable();
};

void Copy(benchmark::State &state, const ladtools::CopyRequest &request) {
    Project project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ladtools::ErrorList errors(project.h.platform, project.colours);
        errors.Prepare("");
        ladtools::ProgramImage output;
        ladtools::CopyNetworks(project.h.files, errors, "BIG", output, request);
        output.Save(project.h.files, "OUT");
    }
}

void BM_Clean(benchmark::State &state) {
    ladtools::CopyRequest request{.remove = true, .insert = true};
    for (int i = 0; i < 32; ++i)
        request.locations[static_cast<std::size_t>(i)] = 100 * i;
    Copy(state, request);
}
BENCHMARK(BM_Clean)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_Cutter(benchmark::State &state) {
    Copy(state, {.first = 1000, .last = 3000, .search = true});
}
BENCHMARK(BM_Cutter)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_Ranger(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    std::vector<ladtools::ParsedRange> ranges;
    for (int i = 0; i < 20; ++i)
        ranges.push_back({i % 2 == 0, 20L * i, 20L * i + 9, 1});
    for (auto _ : state) {
        ladtools::ErrorList errors(project.h.platform, project.colours);
        ladtools::RangeCopy(project.h.files, errors, "BIG", "OUT", ranges);
    }
}
BENCHMARK(BM_Ranger)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_MapEos(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ladtools::MapEos(project.h.files, "BIG"));
}
BENCHMARK(BM_MapEos)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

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

void BM_PlainCopy(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    constexpr int kBlock = 65536;
    for (auto _ : state) {
        auto in = project.h.files.OpenRecords("BIG", kBlock, plat::Create::Never);
        project.h.files.DeleteIfExists("COPY");
        auto out = project.h.files.OpenRecords("COPY", kBlock, plat::Create::IfMissing);
        const int64_t blocks = (in->LengthBytes() + kBlock - 1) / kBlock;
        std::vector<uint8_t> block(kBlock);
        for (int64_t b = 1; b <= blocks; ++b) {
            in->ReadInto(b, block);
            out->Write(b, block);
        }
    }
}
BENCHMARK(BM_PlainCopy)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace
