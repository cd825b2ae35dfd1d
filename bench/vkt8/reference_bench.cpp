// The reference editor and the message editor against KSIM paced at the
// line rate, at 9600 and 19200 baud, each against its line limit: for each
// exchange the bytes on the wire at 11 bits a character, KSIM's turnaround
// and the reply gap G.
//   - one full refresh of 15 lines of 10 holding registers (15 exchanges) and
//     of 15 lines of 10 coils (30 exchanges);
//   - Enter on a value to its write frame on the wire: the exchanges between
//     them (0: the write is the next one) and the time;
//   - Wrmsg of a 252-word message (one delete and 15 frames);
//   - the bytes a refresh that changes one value sends to the terminal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <variant>

#include "common/colour_table.h"
#include "common/frame.h"
#include "ksim/model.h"
#include "message/words.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "platform/term/renderer.h"
#include "platform/test/harness.h"
#include "tests/support/counting_port.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"
#include "vkt8/message_editor.h"
#include "vkt8/online_link.h"
#include "vkt8/reference_editor.h"
#include "vkt8/screens.h"
#include "vkt8/session.h"

namespace {

namespace K = plat::keys;
using Clock = std::chrono::steady_clock;
constexpr double kTurnaround = 0.005; // KSIM's default reply delay

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The port, noting when the last request went out and what it was.
class WatchedPort : public testsupport::CountingPort {
public:
    using CountingPort::CountingPort;
    void Write(std::span<const uint8_t> b) override {
        last = Clock::now();
        function = b.size() > 1 ? b[1] : 0;
        sub = b.size() > 3 ? b[3] : 0;
        if (onWrite) onWrite();
        CountingPort::Write(b);
    }
    Clock::time_point last;
    uint8_t function = 0, sub = 0;
    std::function<void()> onWrite;
};

// Keys and checkpoints for one run of an editor, then `idle` empty checks
// (idle passes), then the run ends.
class BenchKeys : public plat::Keyboard {
public:
    struct Stop {};
    BenchKeys &Type(plat::KeyCode k) {
        queue_.emplace_back(k);
        return *this;
    }
    BenchKeys &Type(std::string_view text) {
        for (char c : text)
            queue_.emplace_back(K::Char(static_cast<uint8_t>(c)));
        return *this;
    }
    BenchKeys &Then(std::function<void()> step) {
        queue_.emplace_back(std::move(step));
        return *this;
    }
    int idle = 0;

    bool Available() override {
        Checkpoints();
        if (!queue_.empty()) return true;
        if (idle-- > 0) return false;
        throw Stop{};
    }
    std::optional<plat::KeyCode> Poll() override {
        if (!Available()) return std::nullopt;
        return Wait();
    }
    plat::KeyCode Wait() override {
        Checkpoints();
        if (queue_.empty()) throw Stop{};
        const plat::KeyCode k = std::get<plat::KeyCode>(queue_.front());
        queue_.pop_front();
        return k;
    }

private:
    void Checkpoints() {
        while (!queue_.empty() && queue_.front().index() == 1) {
            auto step = std::get<1>(queue_.front());
            queue_.pop_front();
            step();
        }
    }
    std::deque<std::variant<plat::KeyCode, std::function<void()>>> queue_;
};

// KSIM with room for 252-word messages, VKT8's editors logged in to it.
struct Rig {
    explicit Rig(int baud)
        : ksim(dir.path, {"--pace", "real", "--reset-ms", "0", "--cfg", Configuration()}),
          h(dir.path), serial(clock, dir.path),
          port(serial), platform{h.screen, keys, h.files, h.lists, port, h.launcher},
          frame(platform, {}), screens(frame), link(port, screens),
          references(screens, link, controller), messages(screens, link, controller) {
        frame.Colours() = common::DefaultColourTable();
        settings.baudText = std::to_string(baud);
        ready = ksim.Ready() && vkt8::Login(link, settings, controller) == vkt8::LoginOutcome::Done;
    }
    ~Rig() { vkt8::Logout(link); }

    std::string Configuration() {
        const std::vector<uint16_t> table =
            ksim::BuildK12Configuration({.messages = 10, .messageWords = 600});
        std::ofstream cfg(dir.path + "/BENCH.CFG", std::ios::binary);
        for (uint16_t w : table)
            cfg.put(static_cast<char>(w >> 8)), cfg.put(static_cast<char>(w & 0xFF));
        return dir.path + "/BENCH.CFG";
    }
    // The limit of what went over the line since the counts were cleared.
    double Limit(int baud) const {
        return static_cast<double>(port.bytes) * 11.0 / baud +
               static_cast<double>(port.writes) * (kTurnaround + link.GapPolls() * 1e-4);
    }
    // Runs the reference editor on the keys typed so far, then `passes`
    // idle passes, each timed into `busy`.
    void RunReferences(int passes, double *busy = nullptr) {
        keys.idle = passes;
        screens.SetIdle([&] {
            const auto t0 = Clock::now();
            const bool did = references.IdlePass();
            if (busy) *busy += Seconds(t0, Clock::now());
            return did;
        });
        try {
            references.Run();
        } catch (const BenchKeys::Stop &) {
        }
    }

    testsupport::ScratchDir dir;
    testsupport::KsimPeer ksim;
    plat::test::Harness h;
    BenchKeys keys;
    plat::RealPollClock clock;
    plat::LinuxSerialPort serial;
    WatchedPort port;
    plat::Platform platform;
    common::Frame frame;
    vkt8::Screens screens;
    vkt8::OnlineLink link;
    vkt8::ConnectionSettings settings;
    vkt8::ControllerDescription controller;
    vkt8::ReferenceEditor references;
    vkt8::MessageEditor messages;
    bool ready = false;
};

// 15 lines of 10 from the first reference: a quantity of 150 fills them.
void FifteenLines(Rig &r, const char *first) {
    r.keys.Type("r").Type(K::Enter).Type(first).Type(K::Enter).Type("q").Type(K::Enter);
    r.keys.Type("150").Type(K::Enter);
    r.RunReferences(15); // every line read once
}

void BM_FullRefresh(benchmark::State &state) {
    const int baud = static_cast<int>(state.range(0));
    const char *first = state.range(1) ? "00001" : "40001";
    Rig r(baud);
    if (!r.ready) return state.SkipWithError("KSIM or the log-in failed");
    FifteenLines(r, first);
    double wall = 0, limit = 0;
    long exchanges = 0;
    for (auto _ : state) {
        r.port.writes = r.port.bytes = 0;
        double busy = 0;
        r.RunReferences(15, &busy);
        wall += busy;
        limit += r.Limit(baud);
        exchanges = r.port.writes;
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
    state.counters["wall/limit"] = wall / limit;
}
BENCHMARK(BM_FullRefresh)
    ->ArgsProduct({{9600, 19200}, {0, 1}})
    ->ArgNames({"baud", "coils"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Enter on a value while the lines refresh: the exchanges that go out
// between the Enter and the write frame, and the time against the line limit
// of one refresh exchange (the longest wait for the one on the line).
void BM_EnterToWriteFrame(benchmark::State &state) {
    const int baud = static_cast<int>(state.range(0));
    Rig r(baud);
    if (!r.ready) return state.SkipWithError("KSIM or the log-in failed");
    FifteenLines(r, "40001");
    double latency = 0, between = 0;
    long writes = 0;
    for (auto _ : state) {
        Clock::time_point enter{};
        long mark = 0;
        bool seen = false;
        r.port.onWrite = [&] {
            if (!seen && r.port.function == 16) {
                seen = true;
                latency += Seconds(enter, Clock::now());
                between += static_cast<double>(r.port.writes - mark);
            }
        };
        // A 0 after the value shown keeps the value (the lines hold 0), and
        // goes out as a write all the same.
        r.keys.Type(K::Right).Type("0").Then([&] {
            enter = Clock::now();
            mark = r.port.writes;
        });
        r.keys.Type(K::Enter).Type(K::Left);
        r.RunReferences(2);
        writes += seen ? 1 : 0;
        r.port.onWrite = nullptr;
    }
    r.port.writes = r.port.bytes = 0;
    r.RunReferences(1); // one refresh exchange of 10 registers
    const double exchange = r.Limit(baud);
    const double n = static_cast<double>(state.iterations());
    state.counters["writes"] = static_cast<double>(writes) / n;
    state.counters["exchanges_between"] = between / n;
    state.counters["latency_ms"] = latency / n * 1e3;
    state.counters["latency/exchange"] = latency / n / exchange;
}
BENCHMARK(BM_EnterToWriteFrame)
    ->Arg(9600)
    ->Arg(19200)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// 249 elements of one word after the three of the header: 252 words.
std::string LongestMessage() {
    std::string text;
    for (int i = 0; i < 249; ++i)
        text += "I4,";
    return text;
}

void BM_WriteLongestMessage(benchmark::State &state) {
    const int baud = static_cast<int>(state.range(0));
    Rig r(baud);
    if (!r.ready) return state.SkipWithError("KSIM or the log-in failed");
    const std::string text = LongestMessage();
    if (message::Translate(text, message::Checks::Online).words.size() != 252)
        return state.SkipWithError("the text is not 252 words");
    r.keys.Type("e").Type(K::Enter).Type(text).Type(K::Enter);
    double wall = 0, limit = 0;
    long exchanges = 0;
    for (auto _ : state) {
        Clock::time_point start{}, end{};
        r.keys.Type("w").Type(K::Enter).Type("1").Then([&] {
            r.port.writes = r.port.bytes = 0;
            start = Clock::now();
        });
        r.keys.Type(K::Enter).Then([&] { end = Clock::now(); });
        r.keys.Type("p").Type(K::Enter);
        r.messages.Run();
        wall += Seconds(start, end);
        limit += r.Limit(baud);
        exchanges = r.port.writes;
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
    state.counters["wall/limit"] = wall / limit;
}
BENCHMARK(BM_WriteLongestMessage)
    ->Arg(9600)
    ->Arg(19200)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The terminal bytes of a full refresh in which one register changed.
void BM_RefreshTerminalBytes(benchmark::State &state) {
    Rig r(19200);
    if (!r.ready) return state.SkipWithError("KSIM or the log-in failed");
    FifteenLines(r, "40001");
    plat::term::Renderer renderer;
    renderer.Render(r.h.screen);
    long most = 0, changed = 0;
    int value = 1;
    for (auto _ : state) {
        // 40077 is the seventh value of line 8: from 0 to 1, 20, 300, ...
        value = value * 10 + 1;
        if (r.ksim.Command("set 40077 " + std::to_string(value % 60000)).rfind("OK", 0) != 0)
            return state.SkipWithError("KSIM refused the set");
        const std::string before = r.h.screen.Text(14, 53, 5);
        r.RunReferences(15);
        changed += r.h.screen.Text(14, 53, 5) != before;
        most = std::max(most, static_cast<long>(renderer.Render(r.h.screen).size()));
    }
    state.counters["terminal_bytes"] = static_cast<double>(most);
    state.counters["shown_changed"] = static_cast<double>(changed);
}
BENCHMARK(BM_RefreshTerminalBytes)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
