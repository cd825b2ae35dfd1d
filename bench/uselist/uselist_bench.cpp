// USELIST over the whole reference space: C = I = 8192, R = 4096, H = 9999,
// every reference used (16 384 .XDS and 14 095 .XRG records).  Goal: under
// 100 ms from the answer to the end of the listing.  The counter `bytes` is
// what the listing sends to the list device.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "platform/test/harness.h"
#include "tests/support/scratch_dir.h"
#include "uselist/uselist.h"

namespace {

std::vector<uint8_t> Records(int first, int count) {
    std::vector<uint8_t> bytes;
    for (int index = first; index < first + count; ++index) {
        const uint16_t w[4] = {0, static_cast<uint16_t>(index), 0, 0};
        for (uint16_t x : w) {
            bytes.push_back(static_cast<uint8_t>(x & 0xFF));
            bytes.push_back(static_cast<uint8_t>(x >> 8));
        }
    }
    return bytes;
}

// The project in a directory of its own; `device` is line 5 of VKT7.CFG.
void LayOutProject(const std::string &dir, const char *device) {
    plat::FileSystem fs(dir);
    fs.WriteLines("VKT7.CFG", {"FULL", "LIB", "FULL.MNE", "FULL.INX", device});
    fs.WriteLines("FULL.EVN", {" 1 ", " 8192 ", " 8192 ", " 4096 ", " 9999 ", " 0 "});
    // B3 = 1024, B4 = 5120: registers 1024-5119 and 5120-15118.
    const auto xds = Records(0, 16384);
    auto xrg = Records(1024, 4096);
    const auto holding = Records(5120, 9999);
    xrg.insert(xrg.end(), holding.begin(), holding.end());
    fs.WriteAll("FULL.XDS", xds);
    fs.WriteAll("FULL.XRG", xrg);
}

void RunOnce(const std::filesystem::path &dir, benchmark::State &state, bool file) {
    plat::test::Harness h(dir.string());
    h.keys.Type("FULL", plat::keys::Enter);
    const auto r = h.Run(uselist::RunUselist, plat::test::Ends::Returned());
    if (r.ending != plat::test::Ending::Returned || h.keys.Pending() != 0)
        state.SkipWithError("USELIST did not end by itself");
    if (!file && h.Printed("LPT1").find("o ") != std::string::npos)
        state.SkipWithError("a used reference is listed as free");
    const std::size_t bytes =
        file ? std::filesystem::file_size(dir / "FULL.LST") : h.Printed("LPT1").size();
    state.counters["bytes"] = static_cast<double>(bytes);
    if (file) std::filesystem::remove(dir / "FULL.LST");
}

// Into the printer captured in memory.
void BM_FullReferenceSpace(benchmark::State &state) {
    const testsupport::ScratchDir dir("bench-uselist");
    LayOutProject(dir.path, "LPT1:");
    for (auto _ : state)
        RunOnce(dir.path, state, false);
}
BENCHMARK(BM_FullReferenceSpace)->Unit(benchmark::kMillisecond);

// Into a listing file: one write a line.
void BM_FullReferenceSpaceToAFile(benchmark::State &state) {
    const testsupport::ScratchDir dir("bench-uselist");
    LayOutProject(dir.path, "FULL.LST");
    for (auto _ : state)
        RunOnce(dir.path, state, true);
}
BENCHMARK(BM_FullReferenceSpaceToAFile)->Unit(benchmark::kMillisecond);

} // namespace
