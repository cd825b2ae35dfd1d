// Start-up of a frame program to its first full screen: the main menu reads
// VKT7.INI and VKT7.CFG, draws the frame, its menu bar and program list and
// waits for its first key.  Goal: under 20 ms.
#include <benchmark/benchmark.h>

#include "common/colour_table.h"
#include "mainmenu/mainmenu.h"
#include "platform/test/harness.h"

namespace {

void BM_MainMenuToFirstScreen(benchmark::State& state) {
    plat::test::Harness h;
    h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    for (auto _ : state) {
        const auto r = h.Run(mainmenu::RunMainMenu);  // ends at the first key wait
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(h.screen.At(1, 1));
    }
}
BENCHMARK(BM_MainMenuToFirstScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
