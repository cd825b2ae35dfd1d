// The on-line network editor against KSIM: a full network read (89 nodes,
// one locate and 12 node reads) against its line limit at 9600 and 19200
// baud with KSIM paced at the line rate, how late a key typed during power
// flow is taken, and the bytes sent to the terminal per power-flow refresh
// and per edit redraw, the renderer's against ncurses drawing the same
// change.
//
//   build/bench/bench_vkt8_network
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "../terminal/curses_bytes.h"
#include "common/colour_table.h"
#include "common/frame.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "platform/term/renderer.h"
#include "platform/test/harness.h"
#include "tests/support/counting_port.h"
#include "tests/support/ksim_ladder.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"
#include "vkt8/editor.h"
#include "vkt8/online_link.h"
#include "vkt8/screens.h"
#include "vkt8/session.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::CountingPort;
constexpr double kTurnaround = 0.005; // KSIM's default reply delay

using Node = plclink::LinkNode;

// Eleven full columns: contacts on 10001-10070 and coils 00001-00007.
std::vector<Node> FullNetwork() {
    std::vector<Node> n = {{4, 0}};
    for (int c = 1; c <= 11; ++c) {
        n.push_back({0, 0x7F});
        for (int r = 1; r <= 7; ++r)
            n.push_back(c < 11 ? Node{8, static_cast<uint16_t>(256 + 7 * (c - 1) + r - 1)}
                               : Node{12, static_cast<uint16_t>(r - 1)});
    }
    return n;
}

// A contact on 10001 in column 1, shorts through column 10, a coil on 00001.
std::vector<Node> Rung() {
    std::vector<Node> n = {{4, 0}, {0, 1}, {8, 256}};
    for (int c = 2; c <= 10; ++c)
        n.push_back({0, 1}), n.push_back({7, 0});
    n.push_back({0, 1});
    n.push_back({12, 0});
    return n;
}

// The scripted keys, and one key that arrives at a given time: the key a
// user types while power flow runs.
class ArrivingKeys : public plat::Keyboard {
public:
    explicit ArrivingKeys(plat::Keyboard &script) : script_(script) {}
    void Arrive(Clock::time_point at) { arrival_ = at; }
    bool Available() override { return Due() || script_.Available(); }
    std::optional<plat::KeyCode> Poll() override {
        if (Due()) return Take();
        return script_.Poll();
    }
    plat::KeyCode Wait() override {
        if (arrival_) {
            std::this_thread::sleep_until(*arrival_);
            return Take();
        }
        return script_.Wait();
    }

private:
    bool Due() const { return arrival_ && Clock::now() >= *arrival_; }
    plat::KeyCode Take() {
        arrival_.reset();
        return plat::keys::Down;
    }
    plat::Keyboard &script_;
    std::optional<Clock::time_point> arrival_;
};

// The module's pieces logged in to a KSIM started on a ladder.
struct Online {
    Online(const std::vector<Node> &ladder, const std::string &pace, int baud)
        : ksim(dir.path, [&] {
              testsupport::WriteKsimLadder(dir.path + "/PLANT", ladder);
              return std::vector<std::string>{"--pace", pace,       "--reset-ms",
                                              "0",      "--ladder", dir.path + "/PLANT"};
          }()) {
        frame.Colours() = common::DefaultColourTable();
        settings.baudText = std::to_string(baud);
        ready = ksim.Ready() && vkt8::Login(link, settings, controller) == vkt8::LoginOutcome::Done;
        screens.DrawEditorScreen();
    }
    ~Online() {
        if (ready) vkt8::Logout(link);
    }
    bool Run() {
        plclink::LinkRequest start = link.Programming().Start();
        start.acknowledgePolling = true;
        stopped = false;
        return link.Send(start);
    }
    // Waits for KSIM's scans to give the network's first edges these bits.
    bool AwaitFlow(const std::string &edges) {
        for (int i = 0; i < 500; ++i) {
            if (ksim.Command("flow 1").substr(0, 3 + edges.size()) == "OK " + edges) return true;
            usleep(2000);
        }
        return false;
    }

    testsupport::ScratchDir dir;
    testsupport::KsimPeer ksim;
    plat::test::Harness h{dir.path};
    plat::RealPollClock clock;
    plat::LinuxSerialPort serial{clock, dir.path};
    CountingPort port{serial};
    ArrivingKeys keys{h.keys};
    plat::Platform platform{h.screen, keys, h.files, h.lists, port, h.launcher};
    common::Frame frame{platform, {}};
    vkt8::Screens screens{frame};
    vkt8::OnlineLink link{port, screens};
    vkt8::ConnectionSettings settings;
    vkt8::ControllerDescription controller;
    const std::string noMnemonics;
    bool stopped = true;
    vkt8::NetworkEditor editor{{screens, link, controller, noMnemonics, h.files, stopped, {}, {}}};
    bool ready = false;
};

// Reading network 1 of 89 nodes, against the line limit of its exchanges:
// the bytes both ways at 11 bits, KSIM's turnaround and the gap each.
void BM_FullNetworkRead(benchmark::State &state) {
    const int baud = static_cast<int>(state.range(0));
    Online o(FullNetwork(), "real", baud);
    if (!o.ready) return state.SkipWithError("KSIM or the log-in failed");
    double wall = 0, limit = 0;
    long exchanges = 0;
    for (auto _ : state) {
        o.port.bytes = o.port.writes = 0;
        const auto t0 = Clock::now();
        const bool read = o.editor.Read(1);
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        if (!read || o.editor.Shown().NodeCount() != 89) return state.SkipWithError("no read");
        limit += static_cast<double>(o.port.bytes) * 11.0 / baud +
                 static_cast<double>(o.port.writes) * (kTurnaround + o.link.GapPolls() * 1e-4);
        exchanges = o.port.writes;
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
    state.counters["limit_ms"] = limit / static_cast<double>(state.iterations()) * 1e3;
    state.counters["wall/limit"] = wall / limit;
}
BENCHMARK(BM_FullNetworkRead)->Arg(9600)->Arg(19200)->Iterations(10)->Unit(benchmark::kMillisecond);

// A key typed while power flow runs at 9600 baud: from its arrival to the
// editor's wait returning it, against the time of one power-flow exchange.
void BM_KeyDuringPowerFlow(benchmark::State &state) {
    Online o(Rung(), "real", 9600);
    if (!o.ready || !o.Run() || !o.editor.Read(1)) return state.SkipWithError("no network");
    o.screens.SetIdle([&] { return o.editor.PowerFlowPass(); });
    const double exchange = 26.0 * 11.0 / 9600 + kTurnaround + o.link.GapPolls() * 1e-4;
    std::mt19937 random(1);
    double worst = 0, total = 0;
    for (auto _ : state) {
        // Somewhere within the next few exchanges.
        const auto at =
            Clock::now() + std::chrono::microseconds(static_cast<long>(random() % 100000 + 5000));
        o.keys.Arrive(at);
        const plat::KeyCode key = o.screens.WaitKey();
        const double late = std::chrono::duration<double>(Clock::now() - at).count();
        if (key != plat::keys::Down) return state.SkipWithError("another key");
        worst = std::max(worst, late);
        total += late;
    }
    state.counters["exchange_ms"] = exchange * 1e3;
    state.counters["mean_ms"] = total / static_cast<double>(state.iterations()) * 1e3;
    state.counters["worst/exchange"] = worst / exchange;
}
BENCHMARK(BM_KeyDuringPowerFlow)->Iterations(30)->Unit(benchmark::kMillisecond);

// What the renderer and ncurses send for the change from one screen to the
// next, and how many cells changed, summed by the kind of change.
struct TerminalBytes {
    struct Sum {
        long ours = 0, xterm = 0, screen = 0, cells = 0, changes = 0;
    };
    plat::term::Renderer renderer;
    std::optional<plat::test::CursesBytesCounter> xterm, screen;
    plat::test::ScreenSnap last;

    void Start(const plat::Screen &s) {
        xterm.emplace("xterm-256color");
        screen.emplace("screen-256color");
        renderer.Render(s);
        last = plat::test::SnapOf(s);
        xterm->Draw(last, true);
        screen->Draw(last, true);
    }
    void Change(const plat::Screen &s, Sum &sum) {
        const plat::test::ScreenSnap now = plat::test::SnapOf(s);
        for (size_t i = 0; i < now.cells.size(); ++i)
            sum.cells += !(now.cells[i] == last.cells[i]);
        sum.ours += static_cast<long>(renderer.Render(s).size());
        sum.xterm += xterm->Draw(now, false);
        sum.screen += screen->Draw(now, false);
        ++sum.changes;
        last = now;
    }
    static void Report(benchmark::State &state, const std::string &what, const Sum &sum) {
        const double k = sum.changes ? static_cast<double>(sum.changes) : 1.0;
        state.counters[what + "_bytes"] = static_cast<double>(sum.ours) / k;
        state.counters[what + "_xterm"] = static_cast<double>(sum.xterm) / k;
        state.counters[what + "_screen"] = static_cast<double>(sum.screen) / k;
        state.counters[what + "_cells"] = static_cast<double>(sum.cells) / k;
    }
};

// Power flow of the rung as 10001 goes on and off: the bytes of a refresh
// that repaints the rung's edges, and of one that changes nothing.
void BM_PowerFlowTerminalBytes(benchmark::State &state) {
    Online o(Rung(), "off", 19200);
    if (!o.ready || !o.Run() || !o.editor.Read(1)) return state.SkipWithError("no network");
    o.editor.PowerFlowPass();
    TerminalBytes t;
    TerminalBytes::Sum changed, unchanged;
    t.Start(o.h.screen);
    bool on = false;
    for (auto _ : state) {
        on = !on;
        o.ksim.Command(on ? "set 10001 1" : "set 10001 0");
        if (!o.AwaitFlow(on ? "FE 80 80" : "FE 00 00")) return state.SkipWithError("no scan");
        o.editor.PowerFlowPass();
        t.Change(o.h.screen, changed);
        o.editor.PowerFlowPass();
        t.Change(o.h.screen, unchanged);
    }
    TerminalBytes::Report(state, "refresh", changed);
    TerminalBytes::Report(state, "unchanged", unchanged);
}
BENCHMARK(BM_PowerFlowTerminalBytes)->Iterations(20)->Unit(benchmark::kMillisecond);

// Placing a contact on 10002 under the rung's contact and deleting it again:
// the bytes of each redraw.
void BM_EditRedrawTerminalBytes(benchmark::State &state) {
    Online o(Rung(), "off", 19200);
    if (!o.ready || !o.editor.Read(1)) return state.SkipWithError("no network");
    o.h.screen.ShowCursor(false);
    TerminalBytes t;
    TerminalBytes::Sum places, deletes;
    t.Start(o.h.screen);
    for (auto _ : state) {
        o.editor.EditorKey(plat::keys::Down);
        o.h.keys.Type("10002", plat::keys::Enter);
        o.editor.Place(vkt8::node::NoContact);
        t.Change(o.h.screen, places);
        o.editor.EditorKey(plat::keys::Left);
        o.editor.EditorKey(plat::keys::F10);
        t.Change(o.h.screen, deletes);
        o.editor.EditorKey(plat::keys::Up);
        if (o.editor.Shown().NodeCount() != 23) return state.SkipWithError("the edit failed");
    }
    TerminalBytes::Report(state, "place", places);
    TerminalBytes::Report(state, "delete", deletes);
}
BENCHMARK(BM_EditRedrawTerminalBytes)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
