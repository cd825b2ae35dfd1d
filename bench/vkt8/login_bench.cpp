// The log-in with its status screen against KSIM paced at the line rate, at
// 9600 and 19200 baud, against its line limit: for each exchange the bytes on
// the wire at 11 bits a character, KSIM's turnaround and the reply gap G.
// Also the CPU used while waiting, one acknowledge-poll delay of 5500 empty
// passes, and the power flow of a shown network.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include <fstream>

#include "bench/common/process_usage.h"
#include "common/colour_table.h"
#include "common/frame.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "platform/test/harness.h"
#include "tests/support/counting_port.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"
#include "vkt8/editor.h"
#include "vkt8/online_link.h"
#include "vkt8/screens.h"
#include "vkt8/session.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::CountingPort;
// In seconds, and used only in the computed limits. Neither benchmark passes KSIM a reply delay,
// so if its default changes, this value has to follow or the ratios shift.
constexpr double kTurnaround = 0.005; // KSIM's default reply delay

// Swallows the link's messages, so the log-in benchmark needs no screen and measures no drawing.
class NoMessages : public vkt8::MessageLine {
    void Message(std::string_view) override {}
};

void BM_LoginWithStatus(benchmark::State &state) {
    const int baud = static_cast<int>(state.range(0));
    testsupport::ScratchDir dir;
    testsupport::KsimPeer ksim(dir.path, {"--pace", "real", "--reset-ms", "0"});
    if (!ksim.Ready()) {
        state.SkipWithError("KSIM did not start");
        return;
    }
    plat::RealPollClock clock;
    plat::LinuxSerialPort serial(clock, dir.path);
    // The link gets this wrapper rather than the serial port itself, so the limit can be worked
    // out from the traffic that really passed.
    CountingPort port(serial);
    NoMessages messages;
    vkt8::OnlineLink link(port, messages);
    vkt8::ConnectionSettings settings;
    settings.baudText = std::to_string(baud);
    vkt8::ControllerDescription controller;
    double wall = 0, limit = 0;
    benchsupport::ProcessUsage used;
    long exchanges = 0, allExchanges = 0;
    for (auto _ : state) {
        // Cleared on each pass, which also drops the bytes of the previous log-out; the limit
        // below must cover one log-in and status read only.
        port.bytes = port.writes = 0;
        const benchsupport::ProcessUsage start = benchsupport::Usage();
        const auto t0 = Clock::now();
        bool ok = vkt8::Login(link, settings, controller) == vkt8::LoginOutcome::Done &&
                  vkt8::ReadStatus(link).has_value();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const benchsupport::ProcessUsage once = benchsupport::Usage() - start;
        used.cpuSeconds += once.cpuSeconds;
        used.sleeps += once.sleeps;
        // A gap poll counts as 0.1 ms, so 20 polls would add 2 ms to each exchange.
        const double gap = link.GapPolls() * 1e-4;
        // Each write counts as one exchange. At 9600 baud, 96 bytes take 96 * 11 / 9600 = 0.11 s,
        // and every write adds the turnaround and the gap.
        limit += static_cast<double>(port.bytes) * 11.0 / baud +
                 static_cast<double>(port.writes) * (kTurnaround + gap);
        wall += seconds;
        exchanges = port.writes;
        allExchanges += port.writes;
        // Inside the timed loop but after the readings above: the benchmark's own time includes
        // the log-out, while the counters leave it out. It also runs when the log-in failed.
        vkt8::Logout(link);
        if (!ok) {
            state.SkipWithError("log-in failed");
            return;
        }
    }
    // The exchanges of the last pass only; the ratios below are taken over all passes.
    state.counters["exchanges"] = static_cast<double>(exchanges);
    state.counters["wall/limit"] = wall / limit;
    // At least 1, so the per-exchange figures never divide by zero.
    const double all = static_cast<double>(std::max(1L, allExchanges));
    state.counters["cpu/wall"] = used.cpuSeconds / wall;
    state.counters["cpu_ms/exchange"] = 1e3 * used.cpuSeconds / all;
    state.counters["sleeps/exchange"] = static_cast<double>(used.sleeps) / all;
}
BENCHMARK(BM_LoginWithStatus)->Arg(9600)->Arg(19200)->Unit(benchmark::kMillisecond)->Iterations(3);

// The port is never opened; only the delay loop is timed.
void BM_AcknowledgeDelay(benchmark::State &state) {
    plat::RealPollClock clock;
    plat::LinuxSerialPort port(clock, ".");
    for (auto _ : state)
        port.BusyWait(5500);
}
BENCHMARK(BM_AcknowledgeDelay)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Power flow of a shown network against a running KSIM: refreshes a second
// against the line limit of one exchange (8 + 18 bytes at 11 bits, the
// turnaround and the gap).
void BM_PowerFlow(benchmark::State &state) {
    const int baud = static_cast<int>(state.range(0));
    testsupport::ScratchDir dir;
    {
        // The inner block closes the stream, so the ladder is on disk before KSIM is started with
        // its path.
        std::ofstream ladder(dir.path + "/PLANT", std::ios::binary);
        // The length is given because the data holds zero bytes, at which a plain C string would
        // end: three groups of eight bytes.
        ladder.write("\x04\x00\x00     \x00\x01\x00     \x08\x00\x01     ", 24);
    }
    testsupport::KsimPeer ksim(
        dir.path, {"--pace", "real", "--reset-ms", "0", "--ladder", dir.path + "/PLANT"});
    if (!ksim.Ready()) {
        state.SkipWithError("KSIM did not start");
        return;
    }
    plat::test::Harness h(dir.path);
    plat::RealPollClock clock;
    plat::LinuxSerialPort port(clock, dir.path);
    // Screen, keys and files come from the harness, but the port is the real serial one, so the
    // passes run at line speed.
    plat::Platform platform{h.screen, h.keys, h.files, h.lists, port, h.launcher};
    common::Frame frame(platform, {});
    frame.Colours() = common::DefaultColourTable();
    vkt8::Screens screens(frame);
    vkt8::OnlineLink link(port, screens);
    vkt8::ConnectionSettings settings;
    settings.baudText = std::to_string(baud);
    vkt8::ControllerDescription controller;
    const std::string noMnemonics;
    const bool stopped = false;
    if (vkt8::Login(link, settings, controller) != vkt8::LoginOutcome::Done) {
        state.SkipWithError("log-in failed");
        return;
    }
    plclink::LinkRequest start = link.Programming().Start();
    start.acknowledgePolling = true;
    link.Send(start);
    vkt8::NetworkEditor editor({screens, link, controller, noMnemonics, h.files, stopped, {}, {}});
    if (!editor.Read(1)) {
        state.SkipWithError("no network");
        return;
    }
    long passes = 0;
    // Taken after log-in, start and the first read, so the rate covers the refresh passes alone.
    const auto t0 = Clock::now();
    for (auto _ : state) {
        editor.PowerFlowPass();
        ++passes;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Seconds for one refresh. Without the gap, 9600 baud gives 29.8 + 5 = 34.8 ms, about 28.7
    // refreshes a second; 19200 baud gives 19.9 ms, about 50.
    const double limit = 26.0 * 11.0 / baud + kTurnaround + link.GapPolls() * 1e-4;
    state.counters["refreshes/s"] = passes / seconds;
    state.counters["limit/s"] = 1.0 / limit;
    // Passes a second times seconds per exchange: 1.0 means the line limit is reached, lower means
    // time lost between exchanges.
    state.counters["rate/limit"] = passes / seconds * limit;
    vkt8::Logout(link);
}
BENCHMARK(BM_PowerFlow)->Arg(9600)->Arg(19200)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
