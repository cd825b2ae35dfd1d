// Changes to a 64K-record program file on disk, each through the whole-file
// image written beside the file and renamed into place: a network inserted
// at the front (everything moves), a block of 100 networks copied to the
// front and to the middle, and the silent replace that paging makes: the
// network unchanged (the file is read and compared, not written) and the
// network grown by one column near the front.  Goal: under 50 ms each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "ladder/network_edit.h"
#include "platform/files.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace ladder;

constexpr int kFileRecords = 65536;

Node Rec(int code, int value) {
    return Node{static_cast<uint8_t>(code), static_cast<int16_t>(value), kBlankMnemonic};
}

// Networks of a contact and a coil (5 records), an end-of-segment mark every
// 100 networks, 64 fill records at the end.
std::vector<uint8_t> BigProgram() {
    MemoryRecords file;
    int p = 1, count = 0;
    while (p + 6 < kFileRecords - 64) {
        file.Write(p++, Rec(kStartOfNetwork, 0));
        file.Write(p++, Rec(kColumn, 1));
        file.Write(p++, Rec(kContactOpen, count % 8192));
        file.Write(p++, Rec(kColumn, 1));
        file.Write(p++, Rec(kCoil, count % 8192));
        if (++count % 100 == 0) file.Write(p++, Rec(kEndOfLogic, kSegmentEnd));
    }
    while (p <= kFileRecords)
        file.Write(p++, kFillNode);
    return file.Bytes();
}

class Scratch {
public:
    const std::string &Dir() const { return dir_.path; }

private:
    testsupport::ScratchDir dir_{"bench-network-edit"};
};

template <class Change> void RunChange(benchmark::State &state, Change change) {
    Scratch scratch;
    if (scratch.Dir().empty()) return state.SkipWithError("no scratch directory");
    plat::FileSystem files(scratch.Dir());
    const std::vector<uint8_t> original = BigProgram();
    for (auto _ : state) {
        state.PauseTiming();
        files.WriteAll("BIG", original);
        state.ResumeTiming();
        ProgramImage image(files, "BIG");
        if (!change(image.Records())) state.SkipWithError("the change was not made");
        image.Commit();
    }
}

void BM_InsertAtTheFront(benchmark::State &state) {
    const std::vector<Node> network = {Rec(kStartOfNetwork, 0), Rec(kColumn, 1),
                                       Rec(kContactOpen, 7), Rec(kColumn, 1), Rec(kCoil, 7)};
    RunChange(state,
              [&](MemoryRecords &file) { return InsertNetwork(file, {}, 1, network).has_value(); });
}
BENCHMARK(BM_InsertAtTheFront)->Unit(benchmark::kMillisecond);

void BM_CopyHundredNetworksToTheFront(benchmark::State &state) {
    RunChange(state, [](MemoryRecords &file) {
        return CopyBlock(file, 5001, 100, 1).outcome == BlockCopyOutcome::Copied;
    });
}
BENCHMARK(BM_CopyHundredNetworksToTheFront)->Unit(benchmark::kMillisecond);

void BM_CopyHundredNetworksToTheMiddle(benchmark::State &state) {
    RunChange(state, [](MemoryRecords &file) {
        return CopyBlock(file, 1, 100, 6000).outcome == BlockCopyOutcome::Copied;
    });
}
BENCHMARK(BM_CopyHundredNetworksToTheMiddle)->Unit(benchmark::kMillisecond);

// The records of network k of the big program, and where it stands.
std::pair<NetworkPosition, std::vector<Node>> NetworkOf(int k) {
    MemoryRecords file(BigProgram());
    const NetworkSearch s = FindNetwork(file, {}, k);
    std::vector<Node> records;
    for (int i = 0; i < NetworkLength(file, s.at.record); ++i)
        records.push_back(file.Read(s.at.record + i));
    return {s.at, records};
}

void BM_PageOverAnUnchangedNetwork(benchmark::State &state) {
    const auto [at, records] = NetworkOf(10000);
    RunChange(state, [&, at = at, records = records](MemoryRecords &file) {
        return ReplaceNetwork(file, at, at.number, records).has_value();
    });
}
BENCHMARK(BM_PageOverAnUnchangedNetwork)->Unit(benchmark::kMillisecond);

void BM_PageOverANetworkGrownByAColumn(benchmark::State &state) {
    auto [at, records] = NetworkOf(2);
    records.push_back(Rec(kColumn, 1));
    records.push_back(Rec(kCoil, 9));
    RunChange(state, [&, at = at, records = records](MemoryRecords &file) {
        return ReplaceNetwork(file, at, at.number, records).has_value();
    });
}
BENCHMARK(BM_PageOverANetworkGrownByAColumn)->Unit(benchmark::kMillisecond);

} // namespace
