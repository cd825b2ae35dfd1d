// Redrawing a full network (77 cells) on the memory screen, and the bytes
// the terminal renderer sends for it.  Goal: under 1 ms, under 4 KB.
#include <benchmark/benchmark.h>

#include "common/colour_table.h"
#include "ladder/environment.h"
#include "ladder/program_file.h"
#include "ladedit/editor.h"
#include "platform/term/renderer.h"
#include "platform/test/harness.h"

namespace {

using namespace ladder;

// Every cell used: contacts in columns 1-10 of every row, coils in column
// 11, links between every pair of rows in column 1.
void WriteFullProject(plat::FileSystem &files, int valueBase) {
    files.WriteLines("VKT7.CFG", {"FULL", "FULLLIB"});
    common::ColourTable colours = common::DefaultColourTable();
    colours.slot[common::slot::CoilDisplay] = 0;
    files.WriteLines("VKT7.INI", common::FormatColourTable(colours));
    WriteEnvironment(files, "FULL.EVN", EnvironmentFile{});
    files.DeleteIfExists("FULL");
    NetworkBuffer b;
    for (int c = 1; c <= kColumns; ++c) {
        int mask = 0x7F;
        if (c == 1) mask |= 0x1F80;
        b.SetColumnMask(c, mask);
        for (int r = 1; r <= kRows; ++r)
            b.At(r, c) = Node{static_cast<uint8_t>(c == kColumns ? kCoil : kContactOpen),
                              static_cast<int16_t>(valueBase + 16 * r + c),
                              MakeMnemonic("M" + std::to_string(r * c))};
    }
    FileRecords file(files, "FULL", plat::Create::IfMissing);
    int p = 1;
    for (const Node &n : b.Records())
        file.Write(p++, n);
}

void BM_RedrawFullNetwork(benchmark::State &state) {
    plat::test::Harness h;
    WriteFullProject(h.files, 0);
    ladedit::Editor editor(h.platform);
    editor.Open();
    for (auto _ : state)
        editor.RedrawNetwork();
}
BENCHMARK(BM_RedrawFullNetwork)->Unit(benchmark::kMicrosecond);

// The bytes sent when every cell of the work area changes: network 1 of
// one file on the terminal, then the same network with other values.
void BM_RendererBytesForFullRedraw(benchmark::State &state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        plat::test::Harness h;
        WriteFullProject(h.files, 0);
        ladedit::Editor first(h.platform);
        first.Open();
        plat::term::Renderer renderer;
        renderer.Render(h.screen);
        WriteFullProject(h.files, 1000);
        ladedit::Editor second(h.platform);
        second.Open();
        state.ResumeTiming();
        bytes = renderer.Render(h.screen).size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RendererBytesForFullRedraw)->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace
