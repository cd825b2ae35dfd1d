// Index of a mnemonic file with 20 000 named references, and lookups in it.
// Goals: building the index under 100 ms, one lookup by name under 10 us.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "mnemonic/mnemonic_index.h"
#include "mnemonic/mnemonic_io.h"
#include "platform/files.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace mnemonic;

// 5000 named entries in each reference section, names in random order.
Image TwentyThousandNames() {
    Image file(Header{5000, 5000, 5000, 5000, 100});
    std::mt19937 rng(7);
    const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (Section s : kReferenceSections)
        for (int n = 1; n <= 5000; ++n) {
            std::string name(5, ' ');
            for (char &c : name)
                c = alphabet[rng() % 36];
            file.Find({s, n})->SetName(name);
        }
    return file;
}

void BM_BuildIndex(benchmark::State &state) {
    const Image file = TwentyThousandNames();
    for (auto _ : state) {
        Index index = Index::Build(file);
        benchmark::DoNotOptimize(index.Records().data());
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

// The whole Index item: read the .MNE, build, write the .INX beside it and
// rename it into place.
void BM_BuildIndexFile(benchmark::State &state) {
    const testsupport::ScratchDir dir("bench-mnemonic-index");
    plat::FileSystem fs(dir.path);
    SaveMnemonicFile(fs, "BENCH.MNE", TwentyThousandNames());
    for (auto _ : state)
        BuildIndexFile(fs, "BENCH.MNE", "BENCH.INX");
}
BENCHMARK(BM_BuildIndexFile)->Unit(benchmark::kMillisecond);

void BM_FindReference(benchmark::State &state) {
    const Image file = TwentyThousandNames();
    const Index index = Index::Build(file);
    std::vector<std::string> names;
    for (int n = 1; n <= 5000; n += 50)
        names.emplace_back(file.Find({Section::Inputs, n})->Name());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.FindReference(names[i]));
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_FindReference)->Unit(benchmark::kMicrosecond);

} // namespace
