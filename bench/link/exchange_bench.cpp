// Exchanges over a pseudo-terminal against a controller paced at the line
// rate, timed against the physical minimum of the same frames: request and
// reply at 11 bits a character, the 3.5-character silence that ends the reply
// and the controller's own turnaround.  The same against KSIM on its strict
// line, with the share of the wall time the processor spends while the
// exchanges run.  And the processor time that a wait for a silent controller
// costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/process_usage.h"
#include "link/link.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "tests/link/paced_peer.h"
#include "tests/link/recording_ui.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using linktest::Bytes;
namespace fs = std::filesystem;

constexpr int64_t kTurnaroundNanos = 1'000'000;

using benchsupport::Usage;

struct Rig {
    explicit Rig(double baud) : peer(baud) { fs::create_symlink(peer.SlavePath(), dir + "/COM1"); }
    linktest::PacedPeer peer;
    testsupport::ScratchDir scratch{"linkbench"};
    const std::string &dir = scratch.path;
};

Bytes EightWordReply() {
    Bytes r{1, 126, 22, 3, 8, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        r.push_back(static_cast<uint8_t>(i));
    return linktest::Framed(r);
}

void ExchangeEightWords(benchmark::State &state) {
    const double baud = static_cast<double>(state.range(0));
    Rig rig(baud);
    const int64_t ch = rig.peer.CharacterNanos();
    const Bytes reply = EightWordReply();
    const size_t requestBytes = 10;
    // The peer hears the whole request before it answers, as on a real line,
    // and hands over each byte of its reply when its last bit would be in.
    rig.peer.Serve(
        [&](const Bytes &) {
            linktest::PeerReply r;
            r.bytes = reply;
            r.turnaroundNanos = static_cast<int64_t>(requestBytes + 1) * ch + kTurnaroundNanos;
            return r;
        },
        1 << 30);

    plat::RealPollClock clock;
    plat::LinuxSerialPort port(clock, rig.dir);
    linktest::RecordingUi ui;
    plclink::Link link(port, ui);
    link.OpenLinkPort("COM1:" + std::to_string(state.range(0)) + ",e,7,1,cs,ds,cd");
    const plclink::LinkRequest request = link.Requests().ReadWords(0, 8);

    std::vector<double> times;
    int failures = 0;
    const benchsupport::ProcessUsage start0 = Usage();
    for (auto _ : state) {
        int64_t start = clock.Now();
        if (link.Exchange(request) != plclink::LinkStatus::Ok) ++failures;
        times.push_back(double(clock.Now() - start) / 1e6);
    }
    const benchsupport::ProcessUsage used = Usage() - start0;
    std::sort(times.begin(), times.end());
    double minimum =
        (double(requestBytes + reply.size()) + 3.5) * double(ch) / 1e6 + kTurnaroundNanos / 1e6;
    double median = times[times.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["minimum_ms"] = minimum;
    state.counters["ratio"] = median / minimum;
    state.counters["cpu_ms_per_exchange"] = 1e3 * used.cpuSeconds / double(times.size());
    state.counters["sleeps_per_exchange"] = double(used.sleeps) / double(times.size());
    state.counters["failures"] = failures;
}
BENCHMARK(ExchangeEightWords)
    ->Arg(9600)
    ->Arg(19200)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Reads of eight words from KSIM paced at the line rate on its
// strict line, one after the other as a transfer sends them.
void ExchangeWithKsim(benchmark::State &state) {
    const int baud = static_cast<int>(state.range(0));
    constexpr int kTurnaroundMs = 1;
    testsupport::ScratchDir dir{"linkbench"};
    testsupport::KsimPeer ksim(dir.path, {"--pace", "real", "--line", "strict", "--reply-delay-ms",
                                          std::to_string(kTurnaroundMs)});
    if (!ksim.Ready()) {
        state.SkipWithError("KSIM did not start");
        return;
    }
    plat::RealPollClock clock;
    plat::LinuxSerialPort port(clock, dir.path);
    linktest::RecordingUi ui;
    plclink::Link link(port, ui);
    link.OpenLinkPort("COM1:" + std::to_string(baud) + ",e,7,1,cs,ds,cd");
    const plclink::LinkRequest request = link.Requests().ReadWords(0, 8);
    int failures = 0;
    std::string firstFailure;
    size_t replyBytes = 0;
    const benchsupport::ProcessUsage start = Usage();
    const int64_t wallStart = clock.Now();
    for (auto _ : state) {
        const plclink::LinkStatus status = link.Exchange(request);
        // What the link saw and what KSIM did, for the report.
        if (status != plclink::LinkStatus::Ok && failures++ == 0)
            firstFailure = std::string(plclink::StatusName(status)) +
                           ", KSIM's trace: " + ksim.Command("trace 8");
        replyBytes = link.LastInput().size();
    }
    const benchsupport::ProcessUsage used = Usage() - start;
    const double cpu = used.cpuSeconds;
    const double wall = double(clock.Now() - wallStart) / 1e9;
    const double n = double(state.iterations());
    const double character = 11.0 / baud;
    const double minimum =
        (double(link.LastFrame().size() + replyBytes) + 3.5) * character + kTurnaroundMs / 1e3;
    state.counters["ratio"] = wall / n / minimum;
    state.counters["cpu_ms_per_exchange"] = 1e3 * cpu / n;
    state.counters["cpu_share"] = cpu / wall;
    state.counters["sleeps_per_exchange"] = double(used.sleeps) / n;
    state.counters["failures"] = failures;
    if (failures > 0) state.SkipWithError(("exchanges failed, the first " + firstFailure).c_str());
}
BENCHMARK(ExchangeWithKsim)
    ->Arg(9600)
    ->Arg(19200)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A poll to a controller that never answers waits out the first-byte budget.
void SilentControllerWait(benchmark::State &state) {
    Rig rig(9600);
    plat::RealPollClock clock;
    plat::LinuxSerialPort port(clock, rig.dir);
    linktest::RecordingUi ui;
    plclink::Link link(port, ui);
    link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd");
    const benchsupport::ProcessUsage start = Usage();
    int64_t wallStart = clock.Now();
    for (auto _ : state)
        link.Exchange(link.Requests().Poll());
    double cpu = (Usage() - start).cpuSeconds;
    double wall = double(clock.Now() - wallStart) / 1e9;
    state.counters["wait_s"] = wall / double(state.iterations());
    state.counters["cpu_s_per_wait"] = cpu / double(state.iterations());
    state.counters["cpu_share"] = cpu / wall;
}
BENCHMARK(SilentControllerWait)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
