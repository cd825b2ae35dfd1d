// Start-up of a frame program to its first full screen, and what one cursor
// move costs on the line to the terminal.  Goals: start-up under 20 ms; a
// cursor move under 64 bytes.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/colour_table.h"
#include "mainmenu/mainmenu.h"
#include "platform/term/renderer.h"
#include "platform/test/harness.h"

namespace {

void WriteSettings(plat::FileSystem &files) {
    files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
}

// In process: the main menu's entry reads its settings, draws its screen and
// reaches its first key wait.
void BM_MainMenuToFirstScreenHeadless(benchmark::State &state) {
    plat::test::Harness h;
    WriteSettings(h.files);
    for (auto _ : state) {
        const auto r =
            h.Run(mainmenu::RunMainMenu, plat::test::Ends::Waiting()); // the first key wait
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MainMenuToFirstScreenHeadless)->Unit(benchmark::kMicrosecond);

// The real program on a pseudo-terminal: from the start of the process until
// the terminal has received the whole first screen (its last row).
void BM_MainMenuToFirstScreenOnPty(benchmark::State &state) {
    const char *bin = std::getenv("KELDRIN_BIN");
    const std::string exe =
        std::filesystem::absolute(std::string(bin ? bin : "build/bin") + "/MAINMENU").string();
    if (access(exe.c_str(), X_OK) != 0) {
        state.SkipWithError("MAINMENU not built (set KELDRIN_BIN)");
        return;
    }
    plat::test::Harness h; // only for its scratch directory
    WriteSettings(h.files);
    const std::string dir = h.dir;
    for (auto _ : state) {
        winsize ws{25, 80, 0, 0};
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            execl(exe.c_str(), "MAINMENU", static_cast<char *>(nullptr));
            _exit(127);
        }
        std::string out;
        bool seen = false;
        while (!seen) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            char buf[8192];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
            seen = out.find("Alt-H Help") != std::string::npos;
        }
        state.PauseTiming();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        close(master);
        if (!seen) {
            state.SkipWithError("no first screen");
            break;
        }
        state.counters["bytes"] = static_cast<double>(out.size());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainMenuToFirstScreenOnPty)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bytes sent for one move of the hardware cursor, and for one move of a cell
// cursor (a block written into one cell, the old cell put back).
void BM_CursorMoveBytes(benchmark::State &state) {
    plat::Screen screen;
    plat::term::Renderer renderer;
    renderer.Render(screen);
    size_t hardware = 0, cell = 0;
    int col = 2;
    plat::Cell saved = screen.At(12, col);
    for (auto _ : state) {
        screen.SetCell(12, col, saved);
        col = col == 70 ? 2 : col + 1;
        saved = screen.At(12, col);
        screen.SetCell(12, col, {219, plat::MakeAttr(30, 1)});
        cell = renderer.Render(screen).size();
        screen.Locate(10, col);
        hardware = renderer.Render(screen).size();
    }
    state.counters["hardware_cursor_bytes"] = static_cast<double>(hardware);
    state.counters["cell_cursor_bytes"] = static_cast<double>(cell);
}
BENCHMARK(BM_CursorMoveBytes);

} // namespace
