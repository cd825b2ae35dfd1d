// Check of a large program, headless and with the terminal renderer on a
// pseudo-terminal, against a plain sequential read of the same file in
// 64 KB blocks.  Goals: a 64K-record check under 5 ms and within 40 x the
// plain read, linear in the records (16K records take a quarter of the
// time); the processing line drawn at every network on a pseudo-terminal
// adds under 20 ms.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "bench_support.h"
#include "ladder/environment.h"
#include "ladtools/check.h"
#include "platform/files.h"
#include "platform/term/terminal.h"

namespace {

using ladtools_bench::Rec;

constexpr int kBlockMove = 28 + 32;

// Networks of 16 records (4096 in 64K records): contacts, a timer, an
// addition, a defined function and a coil; a contact beyond the inputs
// every 200 networks.  C = I = 8192: B4 = 1040.
std::vector<ladder::Node> Network(int network) {
    const int v = network % 1000;
    return {Rec(4, 0),
            Rec(0, 3),
            Rec(8, network % 200 == 0 ? 20000 : 8192 + v),
            Rec(9, v),
            Rec(0, 3),
            Rec(16, 100),
            Rec(21, 1040 + v),
            Rec(0, 7),
            Rec(17, 1040 + v),
            Rec(16, 5),
            Rec(24, 1041 + v),
            Rec(0, 3),
            Rec(17, 1040 + v),
            Rec(kBlockMove, 8 * 10),
            Rec(0, 1),
            Rec(12, network % 8192)};
}

struct Project : ladtools_bench::Scratch {
    explicit Project(int records) {
        ladder::EnvironmentFile env;
        env.ranges = {8192, 8192, 16, 2048};
        env.functions[1] = {{2, 12, 0, 1, 0, kBlockMove, 0, 0, 200}, "BLKM"};
        ladder::WriteEnvironment(h.files, "BIG.EVN", env);
        h.files.WriteAll("BIG", ladtools_bench::BuildProgram(records, Network));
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
    ladtools::LadderEnvironment environment;
};

void BM_Check(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    int errors = 0;
    for (auto _ : state)
        errors = project.Check(project.h.platform);
    state.counters["errors"] = errors;
}
BENCHMARK(BM_Check)->Arg(16)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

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

void BM_PlainRead(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ladtools_bench::PlainRead(project.h.files, "BIG"));
}
BENCHMARK(BM_PlainRead)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    using ladtools_bench::Goal;
    std::vector<Goal> goals{
        {Goal::Under, "Check 64K", "BM_Check/65536", "", 5},
        {Goal::Within, "Check 64K / plain read", "BM_Check/65536", "BM_PlainRead/65536", 40}};
    ladtools_bench::AddLinearity(goals, "Check", "BM_Check", 16);
    goals.push_back(
        {Goal::Adds, "Check 64K on a terminal", "BM_CheckOnTerminal/65536", "BM_Check/65536", 20});
    return ladtools_bench::RunWithGoals(argc, argv, goals);
}
