// Terminal output: bytes sent for a cursor move, a typed character, a
// highlight bar moved, and a full redraw of a framed screen; and how long
// rendering and key decoding take.
#include <benchmark/benchmark.h>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/term/key_decoder.h"
#include "platform/term/renderer.h"

using namespace plat::literals;

namespace {

// A screen as the frame draws it: menu bar, message line, double frame,
// status row, some text.
void DrawFramedScreen(plat::Screen &s) {
    s.SetColour(15, 1);
    s.Clear();
    s.Write(1, 1, std::string(80, ' '), 0x70);
    s.Write(1, 2, " File    Edit    Search  Ranger  Mnemo   Config  Print   Exit", 0x70);
    s.Write(3, 1, std::string("╔"_cp) + std::string(78, "═"_cp[0]) + std::string("╗"_cp), 0x1B);
    for (int r = 4; r < 24; ++r) {
        s.Write(r, 1, "║"_cp, 0x1B);
        s.Write(r, 80, "║"_cp, 0x1B);
        s.Write(r, 4, "──┤ ├──────( )─────┤/├─────────────────────────────( )"_cp, 0x1E);
    }
    s.Write(24, 1, std::string("╚"_cp) + std::string(78, "═"_cp[0]) + std::string("╝"_cp), 0x1B);
    s.Write(25, 1, " NETWORK 0001  ROW 1  COL 1   FREE 12345", 0x30);
    s.Locate(5, 5);
}

void BM_CursorMove(benchmark::State &state) {
    plat::Screen s;
    plat::term::Renderer r;
    DrawFramedScreen(s);
    r.Render(s);
    int row = 5;
    size_t bytes = 0;
    for (auto _ : state) {
        row = row == 5 ? 6 : 5;
        s.Locate(row, 40);
        const std::string out = r.Render(s);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CursorMove);

// The cell cursor of the ladder display moves one cell: the old cell gets its
// attribute back, the new one is highlighted, the hardware cursor follows.
void BM_CellCursorStep(benchmark::State &state) {
    plat::Screen s;
    plat::term::Renderer r;
    DrawFramedScreen(s);
    r.Render(s);
    int col = 10;
    size_t bytes = 0;
    for (auto _ : state) {
        s.SetAttr(5, col, 0x1E);
        col = col == 10 ? 11 : 10;
        s.SetAttr(5, col, 0x9E);
        s.Locate(5, col);
        const std::string out = r.Render(s);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CellCursorStep);

void BM_FullRedraw(benchmark::State &state) {
    plat::Screen s;
    DrawFramedScreen(s);
    size_t bytes = 0;
    for (auto _ : state) {
        plat::term::Renderer r;
        const std::string out = r.Render(s);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRedraw);

void BM_UnchangedFlush(benchmark::State &state) {
    plat::Screen s;
    plat::term::Renderer r;
    DrawFramedScreen(s);
    r.Render(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.Render(s));
}
BENCHMARK(BM_UnchangedFlush);

void BM_DecodeKeys(benchmark::State &state) {
    const std::string input = "\x1b[A\x1b[6;5~\x1bOPab\x1bh\xc3\xa4\r";
    for (auto _ : state) {
        plat::term::KeyDecoder d;
        d.Feed(input);
        int n = 0;
        while (d.Next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_DecodeKeys);

} // namespace
