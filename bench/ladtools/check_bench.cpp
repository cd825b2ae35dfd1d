// Check of a large program, headless and with the terminal renderer on a
// pseudo-terminal, against a plain sequential read of the same file in
// 64 KB blocks.  Goals: a 64K-record check under 5 ms and within 40 x the
// plain read, linear in the records (16K records take a quarter of the
// time); the processing line drawn at every network on a pseudo-terminal
// adds under 20 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/colour_table.h"
#include "ladder/environment.h"
#include "ladder/program.h"
#include "ladtools/check.h"
#include "platform/files.h"
#include "platform/term/terminal.h"
#include "platform/test/harness.h"

namespace {

using ladder::Node;

Node Rec(int code, int value) {
    return {static_cast<uint8_t>(code), static_cast<int16_t>(value), ladder::kBlankMnemonic};
}

constexpr int kBlockMove = 28 + 32;

// Networks of contacts and coils, timers, arithmetic and a defined function
// in turn, a contact beyond the inputs every 500 networks.
std::vector<uint8_t> Program(int records) {
    ladder::MemoryRecords file;
    int p = 1, network = 0;
    auto put = [&](std::initializer_list<Node> nodes) {
        for (const Node &n : nodes)
            file.Write(p++, n);
    };
    while (p + 8 <= records) {
        // C = I = 8192: B4 = 1040.
        const int v = network % 1000;
        switch (network % 4) {
        case 0:
            put({Rec(4, 0), Rec(0, 3), Rec(8, network % 500 == 0 ? 20000 : 8192 + v), Rec(9, v),
                 Rec(0, 1), Rec(12, network / 4)});
            break;
        case 1:
            put({Rec(4, 0), Rec(0, 3), Rec(16, 100), Rec(21, 1040 + v)});
            break;
        case 2:
            put({Rec(4, 0), Rec(0, 7), Rec(17, 1040 + v), Rec(16, 5), Rec(24, 1041 + v)});
            break;
        default:
            put({Rec(4, 0), Rec(0, 3), Rec(17, 1040 + v), Rec(kBlockMove, 8 * 10)});
            break;
        }
        ++network;
    }
    while (p <= records)
        file.Write(p++, ladder::kFillNode);
    return file.Bytes();
}

struct Project {
    explicit Project(int records) {
        h.keys.maxIdlePolls = 1 << 30;
        ladder::EnvironmentFile env;
        env.ranges = {8192, 8192, 16, 2048};
        env.functions[1] = {{2, 12, 0, 1, 0, kBlockMove, 0, 0, 200}, "BLKM"};
        ladder::WriteEnvironment(h.files, "BIG.EVN", env);
        h.files.WriteAll("BIG", Program(records));
        ladtools::ReadLadderEnvironment(h.files, "BIG.EVN", environment);
    }
    // One check of every network; the error count.
    int Check(plat::Platform &platform) {
        ladtools::ErrorList errors(platform, colours);
        errors.Prepare("CHECK.LST");
        ladtools::CheckHandler check(environment);
        ladtools::WalkNetworks(h.files, errors, environment, {"BIG", 1, 9999}, check);
        return errors.Count();
    }
    plat::test::Harness h;
    ladtools::LadderEnvironment environment;
    common::ColourTable colours = common::DefaultColourTable();
};

void BM_Check(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    int errors = 0;
    for (auto _ : state)
        errors = project.Check(project.h.platform);
    state.counters["errors"] = errors;
}
BENCHMARK(BM_Check)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

// The same check with the screen rendered to a pseudo-terminal.
void BM_CheckOnTerminal(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return state.SkipWithError("no pseudo-terminal");
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    fcntl(master, F_SETFL, O_NONBLOCK);
    {
        plat::term::Terminal terminal(slave, slave);
        terminal.Attach(&project.h.screen);
        plat::term::TerminalKeyboard keyboard(terminal);
        plat::Platform platform{project.h.screen, keyboard,         project.h.files,
                                project.h.lists,  project.h.serial, project.h.launcher};
        char drain[65536];
        for (auto _ : state) {
            project.Check(platform);
            terminal.Flush();
            state.PauseTiming();
            while (read(master, drain, sizeof drain) > 0) {
            }
            state.ResumeTiming();
        }
        project.h.screen.SetObserver(nullptr);
    }
    close(slave);
    close(master);
}
BENCHMARK(BM_CheckOnTerminal)->Arg(65536)->Unit(benchmark::kMillisecond);

// The physical limit: the file read in 64 KB blocks, every record touched.
void BM_PlainRead(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    constexpr int kBlock = 65536;
    for (auto _ : state) {
        auto file = project.h.files.OpenRecords("BIG", kBlock, plat::Create::Never);
        const int64_t blocks = (file->LengthBytes() + kBlock - 1) / kBlock;
        std::vector<uint8_t> block(kBlock);
        unsigned sum = 0;
        for (int64_t b = 1; b <= blocks; ++b) {
            file->ReadInto(b, block);
            for (int i = 0; i < kBlock; i += 8)
                sum += block[static_cast<std::size_t>(i)];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainRead)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace
