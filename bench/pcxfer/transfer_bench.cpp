// Ladder program of 4000 nodes and a state table of 9990 holding registers,
// downloaded and uploaded against KSIM paced at the line rate on its strict
// line.  Each case runs several times (KELDRIN_BENCH_RUNS, 3 unless set) and
// reports the minimum and the median of: the wall time against the line
// limit of the same frames (every byte sent and received at 11 bits a
// character, plus for each reply the 3.5-character silence that ends it and
// KSIM's turnaround), and the processor time of the transfer itself (the
// set-up, environment upload and a preceding download, is not counted).  One
// case also runs with the screen on a real terminal (the renderer writing to
// a pseudo-terminal, flushed at every poll of the port as in the program)
// beside the in-memory screen.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "bench/common/process_usage.h"
#include "common/frame.h"
#include "common/project_settings.h"
#include "config/config_image.h"
#include "config/controller_config.h"
#include "config/model_table.h"
#include "ladder/program.h"
#include "link/link.h"
#include "link/screen_ui.h"
#include "pcxfer/project_files.h"
#include "pcxfer/screens.h"
#include "pcxfer/transfers.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "platform/term/terminal.h"
#include "platform/test/harness.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace pcxfer;
using Clock = std::chrono::steady_clock;

constexpr int kTurnaroundMs = 0; // KSIM's reply delay after the request's gap

int Runs() {
    const char *runs = std::getenv("KELDRIN_BENCH_RUNS");
    return runs ? std::max(1, std::atoi(runs)) : 3;
}

// A pseudo-terminal whose far end a child process reads and throws away, as
// a terminal emulator takes what the program writes.
struct PtyTerminal {
    PtyTerminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        reader = fork();
        if (reader == 0) {
            char buffer[4096];
            while (read(master, buffer, sizeof buffer) > 0) {
            }
            _exit(0);
        }
        terminal = std::make_unique<plat::term::Terminal>(slave, slave);
        terminal->Attach(&screen);
    }
    ~PtyTerminal() {
        terminal->Attach(nullptr);
        terminal.reset();
        close(slave);
        kill(reader, SIGTERM);
        waitpid(reader, nullptr, 0);
        close(master);
    }
    int master = -1, slave = -1;
    pid_t reader = -1;
    plat::Screen screen;
    std::unique_ptr<plat::term::Terminal> terminal;
};

// Counts the bytes of every frame both ways.
class CountingChannel : public Channel {
public:
    explicit CountingChannel(Channel &inner) : inner_(inner) {}
    bool OpenPort() override { return inner_.OpenPort(); }
    void ClosePort() override { inner_.ClosePort(); }
    LinkStatus Exchange(const plclink::LinkRequest &r) override {
        return Count(r, inner_.Exchange(r));
    }
    const plclink::LinkReply &Reply() const override { return inner_.Reply(); }
    LinkStatus PollUntilReady() override { return inner_.PollUntilReady(); }
    LinkStatus ExchangeAwaitingReset(const plclink::LinkRequest &r, int periods) override {
        return Count(r, inner_.ExchangeAwaitingReset(r, periods));
    }
    uint8_t Station() const override { return inner_.Station(); }
    bool DualTrace() const override { return false; }

    long bytes = 0, replies = 0;

private:
    LinkStatus Count(const plclink::LinkRequest &r, LinkStatus s) {
        bytes +=
            static_cast<long>(r.bytes.size()) + 2 + static_cast<long>(inner_.Reply().Size()) + 2;
        ++replies;
        return s;
    }
    Channel &inner_;
};

// The longest time between two updates of the remaining count.
class TimingView : public TransferView {
public:
    explicit TimingView(TransferView &inner) : inner_(inner) {}
    void Begin(std::string_view op, std::string_view item) override {
        last_ = Clock::now();
        inner_.Begin(op, item);
    }
    void ShowRemaining(int n) override {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last_).count());
        last_ = now;
        inner_.ShowRemaining(n);
    }
    void ShowMessage(std::string_view t) override { inner_.ShowMessage(t); }
    void ShowResetWait() override { inner_.ShowResetWait(); }
    void ClearMessageLine() override { inner_.ClearMessageLine(); }
    void ShowEnvironmentError() override { inner_.ShowEnvironmentError(); }
    void ShowNoFunctionFound() override { inner_.ShowNoFunctionFound(); }
    void PrintQueuedNode(int p, int t, int v) override { inner_.PrintQueuedNode(p, t, v); }
    double longest = 0;

private:
    TransferView &inner_;
    Clock::time_point last_ = Clock::now();
};

// A configuration with room for both: 5812 logic nodes and 9990 registers.
std::string BigConfiguration(const std::string &dir) {
    config::ControllerConfig c;
    config::SelectModel(c, config::kK12L);
    c.memory = 5;
    c.size4 = 9990;
    c.segments = 1;
    config::RecomputeLayout(c);
    const auto built = config::BuildConfigImage(c, {}, 0);
    const std::string path = dir + "/BIG.CFG";
    plat::FileSystem fs(dir);
    fs.WriteAll("BIG.CFG", EncodeWords(built.image, ByteOrder::HighFirst));
    return path;
}

struct Rig {
    Rig(int baud, bool onTerminal)
        : ksim(dir.path, {"--pace", "real", "--line", "strict", "--reply-delay-ms",
                          std::to_string(kTurnaroundMs), "--cfg", BigConfiguration(dir.path)}),
          h(dir.path), pty(onTerminal ? std::make_unique<PtyTerminal>() : nullptr),
          screen(pty ? pty->screen : h.screen),
          port(clock, dir.path, [this] { screen.Flush(); }), platform{screen,  h.keys, h.files,
                                                                      h.lists, port,   h.launcher},
          frame(platform, {.title = "PCXFER", .titleColumn = 30, .banner = {}}), ui(platform, {}),
          link(port, ui), screenView(frame, ui.Printer()), view(screenView),
          channel(link, settings), counting(channel), files(h.files, frame.Settings()),
          xfer(counting, view, files) {
        settings = "COM1:" + std::to_string(baud) + ",E,8,1,cs,ds,cd";
        frame.Settings() = common::CompleteSettings("BENCH", "LIB");
    }
    testsupport::ScratchDir dir;
    std::string settings;
    testsupport::KsimPeer ksim;
    plat::test::Harness h;
    std::unique_ptr<PtyTerminal> pty;
    plat::Screen &screen;
    plat::RealPollClock clock;
    plat::LinuxSerialPort port;
    plat::Platform platform;
    common::Frame frame;
    plclink::ScreenLinkUi ui;
    plclink::Link link;
    ScreenTransferView screenView;
    TimingView view;
    LinkChannel channel;
    CountingChannel counting;
    DiskProjectFiles files;
    Transfers xfer;
};

// 400 networks of ten records: SON, a column with a contact, a column with a coil.
std::vector<uint8_t> LadderOf4000() {
    std::vector<ladder::Node> nodes;
    for (int n = 0; n < 400; ++n) {
        const auto b = ladder::kBlankMnemonic;
        for (const ladder::Node &x :
             {ladder::Node{4, 0, b}, ladder::Node{0, 0x0F, b}, ladder::Node{8, 256, b},
              ladder::Node{9, 257, b}, ladder::Node{10, 258, b}, ladder::Node{11, 259, b},
              ladder::Node{0, 0x01, b}, ladder::Node{7, 0, b}, ladder::Node{0, 1, b},
              ladder::Node{12, static_cast<int16_t>(n), b}})
            nodes.push_back(x);
    }
    return ladder::MemoryRecords(std::span<const ladder::Node>(nodes)).Bytes();
}

struct Measured {
    double wall = 0, limit = 0, cpu = 0, longestGap = 0;
    long exchanges = 0, sleeps = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double Min(const std::vector<double> &v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

void Report(benchmark::State &state, const std::vector<Measured> &runs) {
    std::vector<double> wall, ratio, share, cpuPerExchange, sleepsPerExchange, gap;
    for (const Measured &m : runs) {
        wall.push_back(m.wall);
        ratio.push_back(m.wall / m.limit);
        share.push_back(m.cpu / m.wall);
        const double exchanges = static_cast<double>(std::max(1L, m.exchanges));
        cpuPerExchange.push_back(1e3 * m.cpu / exchanges);
        sleepsPerExchange.push_back(static_cast<double>(m.sleeps) / exchanges);
        gap.push_back(m.longestGap);
    }
    state.SetIterationTime(Median(wall));
    state.counters["runs"] = static_cast<double>(runs.size());
    state.counters["exchanges"] = static_cast<double>(runs.front().exchanges);
    state.counters["line_limit_s"] = runs.front().limit;
    state.counters["wall_min_s"] = Min(wall);
    state.counters["wall_med_s"] = Median(wall);
    state.counters["ratio_min"] = Min(ratio);
    state.counters["ratio_med"] = Median(ratio);
    state.counters["cpu_share_min"] = Min(share);
    state.counters["cpu_share_med"] = Median(share);
    state.counters["cpu_ms_per_exchange_med"] = Median(cpuPerExchange);
    state.counters["sleeps_per_exchange_med"] = Median(sleepsPerExchange);
    state.counters["longest_progress_gap_s"] = Median(gap);
}

// A run that KSIM did not answer (the machine too loaded for its strict
// line) is counted and run again, up to as many more times as runs wanted.
template <class F>
void Run(benchmark::State &state, bool setup(Rig &), F transfer, bool onTerminal = false) {
    const int baud = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<Measured> runs;
        int failed = 0;
        std::string failure;
        while (static_cast<int>(runs.size()) < Runs() && failed < Runs()) {
            // On the heap: the rig with its screens and files is large.
            const auto rig = std::make_unique<Rig>(baud, onTerminal);
            Rig &r = *rig;
            bool ready = false;
            try {
                ready = r.ksim.Ready() && r.xfer.UploadEnvironment() && setup(r);
            } catch (const plat::test::ScriptExhausted &) {
            }
            if (!ready) {
                ++failed;
                failure = "set-up stopped at: " + r.screen.Text(2, 1, 79);
                continue;
            }
            r.counting.bytes = r.counting.replies = 0;
            r.view.longest = 0;
            const benchsupport::ProcessUsage start0 = benchsupport::Usage();
            const auto start = Clock::now();
            bool ok = false;
            try {
                ok = transfer(r.xfer);
            } catch (const plat::test::ScriptExhausted &) {
                // A message waited for a key: the transfer did not go through.
            }
            Measured m;
            m.wall = std::chrono::duration<double>(Clock::now() - start).count();
            const benchsupport::ProcessUsage used = benchsupport::Usage() - start0;
            m.cpu = used.cpuSeconds;
            m.sleeps = used.sleeps;
            if (!ok) {
                ++failed;
                failure =
                    "stopped at: " + r.screen.Text(2, 1, 79) + " | " + r.screen.Text(16, 20, 44);
                continue;
            }
            const double character = 11.0 / baud;
            m.limit =
                static_cast<double>(r.counting.bytes) * character +
                static_cast<double>(r.counting.replies) * (3.5 * character + kTurnaroundMs / 1e3);
            m.exchanges = r.counting.replies;
            m.longestGap = r.view.longest;
            runs.push_back(m);
        }
        if (runs.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
        Report(state, runs);
        state.counters["failed_runs"] = failed;
    }
}

bool PutLadder(Rig &r) {
    r.h.files.WriteAll("BENCH", LadderOf4000());
    return true;
}
bool PutLadderInController(Rig &r) {
    return PutLadder(r) && r.xfer.DownloadLadder();
}
bool PutState(Rig &r) {
    const auto env = r.files.ReadEnvironment();
    if (!env) return false;
    StateFile f = StateFile::Empty(env->quantities);
    for (std::size_t i = 0; i < f.holdingRegisters.size(); ++i)
        f.holdingRegisters[i] = static_cast<uint16_t>(i);
    r.h.files.WriteAll("BENCH.STA", EncodeStateFile(f));
    return env->quantities.q4 == 9990;
}

void BM_DownloadLadder(benchmark::State &s) {
    Run(s, PutLadder, [](Transfers &t) { return t.DownloadLadder(); });
}
void BM_UploadLadder(benchmark::State &s) {
    Run(s, PutLadderInController, [](Transfers &t) { return t.UploadLadder(); });
}
void BM_DownloadState(benchmark::State &s) {
    Run(s, PutState, [](Transfers &t) { return t.DownloadState(); });
}
void BM_UploadState(benchmark::State &s) {
    Run(s, PutState, [](Transfers &t) { return t.UploadState(); });
}
void BM_UploadLadderOnTerminal(benchmark::State &s) {
    Run(
        s, PutLadderInController, [](Transfers &t) { return t.UploadLadder(); }, true);
}

BENCHMARK(BM_DownloadLadder)
    ->Arg(9600)
    ->Arg(19200)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_UploadLadder)
    ->Arg(9600)
    ->Arg(19200)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_DownloadState)
    ->Arg(9600)
    ->Arg(19200)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_UploadState)
    ->Arg(9600)
    ->Arg(19200)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_UploadLadderOnTerminal)
    ->Arg(19200)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
