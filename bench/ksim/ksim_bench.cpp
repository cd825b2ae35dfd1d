// KSIM's own cost per request, and how closely its replies keep the line
// time: from the client's write to the last reply byte, against
// (request + reply bytes) x character time + the turnaround.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "ksim/model.h"
#include "tests/ksim/client.h"
#include "tests/ksim/rig.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace ksimtest;
namespace fs = std::filesystem;

void RunRequest(benchmark::State &state, const Bytes &frame) {
    Rig rig;
    rig.Login();
    for (auto _ : state) {
        rig.station.Receive(rig.now, frame);
        benchmark::DoNotOptimize(rig.station.TakeDue(rig.now));
        rig.now += 0.001;
    }
}

void BM_ReadEightWords(benchmark::State &state) {
    RunRequest(state, ReadWords(53, 8));
}
void BM_WriteEightNodes(benchmark::State &state) {
    RunRequest(state, WriteLogic(2705, std::vector<WireNode>(8, {7, 0})));
}
void BM_Poll(benchmark::State &state) {
    RunRequest(state, Poll());
}
BENCHMARK(BM_ReadEightWords);
BENCHMARK(BM_WriteEightNodes);
BENCHMARK(BM_Poll);

// A controller whose logic area runs from node 2705 to the end of memory.
ksim::Controller BigController() {
    std::vector<uint16_t> table = ksim::BuildK12Configuration({});
    table[74] = static_cast<uint16_t>(ksim::kLogicNodes - 2705);
    ksim::Controller c({.virtualClock = true});
    c.LoadConfiguration(table);
    return c;
}

// Typical rungs up to about n nodes: two contacts and a coil; a timer; an
// ADD of a register and a constant; each driven from an input.
std::vector<ksim::Node> TypicalLogic(int n) {
    std::vector<ksim::Node> nodes;
    for (int k = 0; static_cast<int>(nodes.size()) < n; ++k) {
        uint16_t in = static_cast<uint16_t>(256 + k % 256), coil = static_cast<uint16_t>(k % 256);
        uint16_t reg = static_cast<uint16_t>(48 + k % 2000);
        nodes.push_back({4, 0});
        switch (k % 3) {
        case 0:
            nodes.insert(nodes.end(), {{0, 1}, {8, in}, {0, 1}, {9, coil}, {0, 1}, {12, coil}});
            break;
        case 1:
            nodes.insert(
                nodes.end(),
                {{0, 3}, {8, in}, {8, in}, {0, 3}, {16, 50}, {21, reg}, {0, 1}, {12, coil}});
            break;
        default:
            nodes.insert(
                nodes.end(),
                {{0, 1}, {8, in}, {0, 7}, {17, reg}, {16, 3}, {24, reg}, {0, 1}, {12, coil}});
            break;
        }
    }
    nodes.push_back({5, 0});
    return nodes;
}

void Load(ksim::Controller &c, const std::vector<ksim::Node> &nodes) {
    std::copy(nodes.begin(), nodes.end(), c.memory().logic.begin() + 2705);
    c.MarkLogicWritten();
    const uint8_t login[] = {1, 126, 1, 25}, start[] = {1, 13, 1, 2};
    c.Handle(login);
    c.Handle(start);
}

// Goal: under 1 ms for 10 000 nodes (a tenth of the scan period).
void BM_ScanTenThousandNodes(benchmark::State &state) {
    ksim::Controller c = BigController();
    Load(c, TypicalLogic(10000));
    double t = 0;
    for (auto _ : state)
        c.Scan(t += 0.01);
    state.counters["running"] = c.state().running;
}
BENCHMARK(BM_ScanTenThousandNodes)->Unit(benchmark::kMicrosecond);

// An insert at the logic start moves every node behind it; goal 1 ms.
void BM_InsertMovingTheWholeArea(benchmark::State &state) {
    ksim::Controller c = BigController();
    Load(c, std::vector<ksim::Node>(ksim::kLogicNodes - 2705 - 3, ksim::Node{7, 0}));
    const uint8_t insert[] = {1, 13, 8, 8, 1, 0, 0x0A, 0x91, 4, 0, 0};
    const uint8_t remove[] = {1, 13, 5, 9, 1, 0, 0x0A, 0x91};
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.Handle(insert));
        benchmark::DoNotOptimize(c.Handle(remove));
    }
    state.counters["nodes_moved"] = ksim::kLogicNodes - 2705;
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_InsertMovingTheWholeArea)->Unit(benchmark::kMicrosecond);

// One power-flow request on a 10 000-node logic, network 200; goal 50 us.
void BM_PowerFlowRequest(benchmark::State &state) {
    ksim::Controller c = BigController();
    Load(c, TypicalLogic(10000));
    c.Scan(0.01);
    const uint8_t flow[] = {1, 13, 3, 33, 0, 200};
    for (auto _ : state)
        benchmark::DoNotOptimize(c.Handle(flow));
}
BENCHMARK(BM_PowerFlowRequest)->Unit(benchmark::kMicrosecond);

speed_t Speed(int baud) {
    return baud == 19200 ? B19200 : B9600;
}

// KSIM started in a scratch directory with real pacing, one port client.
// Range 1: 0 for an 8-word read (26-byte reply), 1 for a power-flow
// request (18-byte reply).
void BM_PacingAccuracy(benchmark::State &state) {
    int baud = static_cast<int>(state.range(0));
    bool flow = state.range(1) == 1;
    testsupport::ScratchDir scratch("ksim-bench");
    const fs::path dir = scratch.path;
    testsupport::KsimProcess ksim;
    if (!ksim.Start(scratch.path, {"--image", "none", "--reply-delay-ms", "5"}))
        return state.SkipWithError(ksim.Report().c_str());
    int port = open((dir / "COM1").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t;
    tcgetattr(port, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, Speed(baud));
    cfsetospeed(&t, Speed(baud));
    tcsetattr(port, TCSANOW, &t);

    auto exchange = [port](const Bytes &request, size_t length) {
        if (write(port, request.data(), request.size()) < 0) return;
        for (size_t got = 0; got < length;) {
            pollfd p{port, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) return;
            uint8_t b[64];
            ssize_t r = read(port, b, sizeof b);
            if (r > 0) got += static_cast<size_t>(r);
        }
    };
    if (flow) { // a network to ask about
        exchange(Programming(25), 7);
        exchange(Programming(8, {1, 0, 0x0A, 0x91, 4, 0, 0}, 13), 10);
    }
    Bytes frame = flow ? Programming(33, {0, 1}, 13) : ReadWords(53, 8);
    const size_t replyLength = flow ? 18 : 5 + 5 + 16;
    double expected = (frame.size() + replyLength) * 11.0 / baud + 0.005, worst = 0, sum = 0;
    int n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (write(port, frame.data(), frame.size()) < 0) break;
        size_t got = 0;
        while (got < replyLength) {
            pollfd p{port, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) break;
            uint8_t b[64];
            ssize_t r = read(port, b, sizeof b);
            if (r > 0) got += static_cast<size_t>(r);
        }
        double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double error = std::fabs(took - expected) / expected;
        worst = std::max(worst, error), sum += error, ++n;
        state.SetIterationTime(took);
    }
    state.counters["line_ms"] = expected * 1000;
    state.counters["mean_error_pct"] = n ? 100 * sum / n : 0;
    state.counters["worst_error_pct"] = 100 * worst;
    close(port);
}
BENCHMARK(BM_PacingAccuracy)
    ->Args({9600, 0})
    ->Args({19200, 0})
    ->Args({9600, 1})
    ->Args({19200, 1})
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

} // namespace
