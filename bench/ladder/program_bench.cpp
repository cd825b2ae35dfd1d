// Finding the last network of a 64K-record program file, and its end of
// logic.  Goal: under 5 ms each; the end of logic reads O(log n) records.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "ladder/program.h"
#include "ladder/program_file.h"
#include "platform/files.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace ladder;

constexpr int kFileRecords = 65536;

// Networks of a contact and a coil (5 records), an end-of-segment mark every
// 100 networks, fill to the end of the file.
MemoryRecords &BigProgram(int *networks) {
    static MemoryRecords file;
    static int count = 0;
    if (file.Count() == 0) {
        int p = 1;
        while (p + 6 < kFileRecords - 64) {
            file.Write(p++, Node{kStartOfNetwork, 0, kBlankMnemonic});
            file.Write(p++, Node{kColumn, 1, kBlankMnemonic});
            file.Write(p++, Node{kContactOpen, static_cast<int16_t>(count % 8192), kBlankMnemonic});
            file.Write(p++, Node{kColumn, 1, kBlankMnemonic});
            file.Write(p++, Node{kCoil, static_cast<int16_t>(count % 8192), kBlankMnemonic});
            if (++count % 100 == 0) file.Write(p++, Node{kEndOfLogic, kSegmentEnd, kBlankMnemonic});
        }
        while (p <= kFileRecords)
            file.Write(p++, kFillNode);
    }
    *networks = count;
    return file;
}

void BM_FindLastNetwork(benchmark::State &state) {
    int networks = 0;
    MemoryRecords &file = BigProgram(&networks);
    file.reads = 0;
    for (auto _ : state) {
        const NetworkSearch s = FindNetwork(file, {}, networks);
        benchmark::DoNotOptimize(s);
        if (!s.found) state.SkipWithError("last network not found");
    }
    state.counters["records_read"] =
        benchmark::Counter(static_cast<double>(file.reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FindLastNetwork)->Unit(benchmark::kMillisecond);

void BM_EndOfLogic(benchmark::State &state) {
    int networks = 0;
    MemoryRecords &file = BigProgram(&networks);
    file.reads = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(EndOfLogic(file));
    state.counters["records_read"] =
        benchmark::Counter(static_cast<double>(file.reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EndOfLogic)->Unit(benchmark::kMicrosecond);

// The same file on disk, read through the platform's record files.
void BM_FindLastNetworkOnDisk(benchmark::State &state) {
    int networks = 0;
    const MemoryRecords &image = BigProgram(&networks);
    const testsupport::ScratchDir dir("bench-ladder");
    plat::FileSystem files(dir.path);
    files.WriteAll("BIG", image.Bytes());
    for (auto _ : state) {
        FileRecords file(files, "BIG", plat::Create::Never);
        const NetworkSearch s = FindNetwork(file, {}, networks);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(EndOfLogic(file));
    }
}
BENCHMARK(BM_FindLastNetworkOnDisk)->Unit(benchmark::kMillisecond);

} // namespace
