// KSIM's own cost per request, and how closely its replies keep the line
// time: from the client's write to the last reply byte, against
// (request + reply bytes) x character time + the turnaround.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "ksim/model.h"
#include "tests/ksim/client.h"
#include "tests/ksim/rig.h"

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

speed_t Speed(int baud) {
    return baud == 19200 ? B19200 : B9600;
}

// KSIM started in a scratch directory with real pacing, one port client.
void BM_PacingAccuracy(benchmark::State &state) {
    int baud = static_cast<int>(state.range(0));
    fs::path dir = fs::temp_directory_path() / ("ksim-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string ksim =
        (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "KSIM").string();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(ksim.c_str(), ksim.c_str(), "--image", "none", "--reply-delay-ms", "5", nullptr);
        _exit(127);
    }
    for (int i = 0; i < 200 && !fs::exists(dir / "COM1"); ++i)
        usleep(10000);
    int port = open((dir / "COM1").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t;
    tcgetattr(port, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, Speed(baud));
    cfsetospeed(&t, Speed(baud));
    tcsetattr(port, TCSANOW, &t);

    Bytes frame = ReadWords(53, 8);
    const size_t replyLength = 5 + 5 + 16;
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
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    fs::remove_all(dir);
}
BENCHMARK(BM_PacingAccuracy)
    ->Arg(9600)
    ->Arg(19200)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

} // namespace
