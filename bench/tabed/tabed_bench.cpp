// TABED on the largest files: a state table of C = I = 8192, R = 4096,
// H = 9999 and an extension file of ten full files.  Goals: export and import
// of 40001-49999 under 100 ms each; one committed value one record written,
// in under 1 ms.
#include <benchmark/benchmark.h>

#include "platform/test/harness.h"
#include "state/extended_file.h"
#include "state/state_file.h"
#include "tabed/text_transfer.h"
#include "tabed/value_files.h"

namespace {

using namespace tabed;

struct LargestProject {
    plat::test::Harness h;
    ValueSpace space;

    LargestProject() {
        space.sizes = {8192, 8192, 4096, 9999};
        h.files.WriteAll("BIG.STA", state::EncodeStateFile(state::StateFile::Empty(space.sizes)));
        state::Words ext(static_cast<std::size_t>(state::kExtendedFiles) *
                         state::kRecordsPerExtendedFile * state::kRegistersPerRecord);
        for (std::size_t i = 0; i < ext.size(); ++i)
            ext[i] = static_cast<uint16_t>(i);
        h.files.WriteAll("BIG.EXT", state::EncodeExtendedFile(ext));
    }
    ValueFiles Files() { return ValueFiles(h.files, "BIG.STA", "BIG.EXT", space); }
};

void BM_Export40001To49999(benchmark::State &st) {
    LargestProject p;
    for (auto _ : st) {
        ValueFiles files = p.Files();
        benchmark::DoNotOptimize(ExportText(p.h.files, "BIG.RTX", files, 4, 1, 9999));
    }
    st.counters["lines"] = 9999;
}
BENCHMARK(BM_Export40001To49999)->Unit(benchmark::kMillisecond);

void BM_Import40001To49999(benchmark::State &st) {
    LargestProject p;
    {
        ValueFiles files = p.Files();
        ExportText(p.h.files, "BIG.RTX", files, 4, 1, 9999);
    }
    long written = 0;
    for (auto _ : st) {
        ValueFiles files = p.Files();
        const ImportCount n = ImportText(p.h.files, "BIG.RTX", files, p.space);
        if (n.taken != 9999) st.SkipWithError("import did not take every line");
        written = files.BytesWritten();
    }
    st.counters["bytes_written"] = static_cast<double>(written);
}
BENCHMARK(BM_Import40001To49999)->Unit(benchmark::kMillisecond);

// One commit as the edit screen makes it: the files opened, one value
// written, the files closed.
template <int Kind, int Number> void BM_CommitOneValue(benchmark::State &st) {
    LargestProject p;
    p.space.extensionFile = 10;
    long written = 0;
    uint16_t v = 0;
    for (auto _ : st) {
        ValueFiles files = p.Files();
        files.Write(Kind, Number, ++v);
        written = files.BytesWritten();
    }
    st.counters["bytes_written"] = static_cast<double>(written);
}
BENCHMARK(BM_CommitOneValue<4, 9999>)
    ->Name("BM_CommitOneValue/40000+9999")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitOneValue<0, 8192>)
    ->Name("BM_CommitOneValue/08192")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitOneValue<6, 8304>)
    ->Name("BM_CommitOneValue/file10/68304")
    ->Unit(benchmark::kMicrosecond);

} // namespace
