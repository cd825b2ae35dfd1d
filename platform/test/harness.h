// The headless platform: runs a program's entry in one test process with a
// memory screen, a scripted keyboard, real files in a scratch directory,
// captured printers, a scriptable serial port and a launcher that records
// the program started at the end.
//
//   using namespace plat::literals;
//   namespace K = plat::keys;
//   using plat::test::Ends;
//   plat::test::Harness h;                               // fresh scratch directory
//   h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
//   h.keys.Type(K::AltH)
//       .Then([&] { EXPECT_EQ(h.screen.Text(14, 20, 17), "╔═╡ Help Screen ╞"_cp); })
//       .Type(K::Esc, "R", K::Enter);
//   const auto r = h.Run(ladedit::RunLadedit, Ends::MainMenu());
//   EXPECT_EQ(h.files.ReadLines("VKT7.CFG").size(), 13u);
//   EXPECT_EQ(h.Printed("LPT1"), "...");                  // what went to the printer
//   EXPECT_EQ(h.serial.frames.size(), 3u);                // frames the link sent
//
// A checkpoint (Then) runs when the program next waits for a key, with the
// screen as the program left it; it may assert and may Type more keys.  When
// the script runs out, Wait() throws ScriptExhausted and the run ends; so
// do maxIdlePolls empty Available()/Poll() checks in a row.
//
// Every run states how it is to end (Ends); the run fails the test when it
// ends otherwise, and when the program ended with keys or checkpoints of the
// script unused, unless the test expects that with Ends::...().EarlyEnd().
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/launcher.h"
#include "platform/list_device.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/serial_port.h"
#include "tests/support/scratch_dir.h"

namespace plat::test {

// A place in a test, taken where a call of the harness is written: a
// default argument Where::Here() stands for the caller's file and line.
// (std::source_location is missing from the clang of the fuzz build.)
struct Where {
    const char *file = "";
    unsigned line = 0;
    static constexpr Where Here(const char *file = __builtin_FILE(),
                                unsigned line = __builtin_LINE()) {
        return {file, line};
    }
};

// The keyboard script ran out: ends the run.
struct ScriptExhausted : ControlFlow {};

class ScriptedKeyboard : public Keyboard {
public:
    // Keys: KeyCode, a string (every CP437 byte one key) or a char.
    template <class... Items> ScriptedKeyboard &Type(const Items &...items) {
        (Add(items), ...);
        return *this;
    }
    // Keys typed ahead, while the program is busy with work that reads no
    // keys (a transfer): they come to the next Poll or Wait like any key,
    // unless the program calls DiscardTypedAhead first, which drops them.
    template <class... Items> ScriptedKeyboard &TypeAhead(const Items &...items) {
        const std::size_t from = queue_.size();
        (Add(items), ...);
        for (std::size_t i = from; i < queue_.size(); ++i)
            std::get<ScriptKey>(queue_[i]).typedAhead = true;
        return *this;
    }
    // A checkpoint, run when the program reaches it in the script.
    ScriptedKeyboard &Then(std::function<void()> checkpoint, Where where = Where::Here());

    bool Available() override;
    std::optional<KeyCode> Poll() override;
    KeyCode Wait() override;
    // Drops the typed-ahead keys at the front of the script; stops at a key
    // typed later and at a checkpoint.
    void DiscardTypedAhead() override;

    // Keys still queued (checkpoints not counted).
    size_t Pending() const;
    // The script not yet used, keys named and checkpoints by their place in
    // the test ("Enter 'a' checkpoint at x_test.cpp:12"); empty when used up.
    std::string Unused() const;
    // Drops what is left of the script (keys meant as slack).
    void Clear() { queue_.clear(); }
    int maxIdlePolls = 100;
    long waits = 0; // Wait() calls so far

private:
    void Add(KeyCode k) { queue_.emplace_back(ScriptKey{k}); }
    void Add(std::string_view text);
    void Add(const char *text) { Add(std::string_view(text)); }
    void Add(const std::string &text) { Add(std::string_view(text)); }
    void Add(char c) { Add(keys::Char(static_cast<uint8_t>(c))); }
    void RunCheckpoints();
    bool IdleCheck();
    KeyCode Take();

    struct ScriptKey {
        KeyCode key;
        bool typedAhead = false;
    };
    struct Checkpoint {
        std::function<void()> run;
        Where where;
    };
    std::deque<std::variant<ScriptKey, Checkpoint>> queue_;
    int idlePolls_ = 0;
};

// Printers captured in memory, one buffer per device name (LPT1, LPT2, LPT3,
// PRN); files go to the scratch directory.
class CapturedListDevices : public ListDevices {
public:
    explicit CapturedListDevices(FileSystem &files) : files_(files) {}
    std::unique_ptr<ListDevice> Open(std::string_view name, ListMode mode) override;
    std::unique_ptr<ListDevice> OpenDevice(std::string_view name) override;

    std::map<std::string, std::string> printed; // CP437 bytes as sent, CR LF included
    // When set, opening a printer fails with this error number.
    std::optional<int> printerError;
    int opens = 0;

private:
    FileSystem &files_;
};

// A serial port that records what the program sends and answers from a
// script.
class FakeSerialPort : public SerialPort {
public:
    void Open(std::string_view openString) override;
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    void Write(std::span<const uint8_t> bytes) override;
    int BytesWaiting() override;
    std::vector<uint8_t> Read(int n) override;
    std::vector<uint8_t> Peek(int n) override {
        return {rx_.begin(), rx_.begin() + std::clamp<long>(n, 0, static_cast<long>(rx_.size()))};
    }
    void Discard() override;
    bool TakeReceiveFault() override;
    void PortOut(uint16_t ioAddress, uint8_t value) override {
        portOuts.emplace_back(ioAddress, value);
    }
    void BusyWait(int passes) override { busyPasses += passes; }

    // Bytes that arrive at once (or after `afterPolls` more polls).
    void Feed(std::span<const uint8_t> bytes, long afterPolls = 0);
    void Feed(std::initializer_list<uint8_t> bytes, long afterPolls = 0) {
        Feed(std::span<const uint8_t>(bytes.begin(), bytes.size()), afterPolls);
    }
    // Called with every frame written; what it returns arrives after
    // replyDelayPolls polls.
    std::function<std::vector<uint8_t>(std::span<const uint8_t> frame)> respond;
    long replyDelayPolls = 0;
    void InjectReceiveFault() { fault_ = true; }

    std::vector<std::string> opens;                     // open strings in order
    std::vector<std::vector<uint8_t>> frames;           // every Write
    std::vector<std::pair<uint16_t, uint8_t>> portOuts; // register writes
    std::optional<int> openError;                       // Open throws IoError with it
    bool open = false;
    long polls = 0; // BytesWaiting calls
    long busyPasses = 0;

private:
    void Deliver();
    std::deque<uint8_t> rx_;
    std::deque<std::pair<long, uint8_t>> pending_; // (poll it arrives at, byte)
    bool fault_ = false;
};

class FakeLauncher : public ProgramLauncher {
public:
    bool CanStart(std::string_view name) override;
    int RunChild(std::string_view name) override;
    std::string DataDirectory() override { return dataDirectory; }

    std::string dataDirectory;                     // empty: no data directory
    std::set<std::string> missing;                 // upper-case names CanStart denies
    std::vector<std::string> children;             // RunChild calls
    std::function<int(std::string_view)> runChild; // default: status 0
};

using ProgramEntry = std::function<void(Platform &)>;

enum class Ending {
    Chained,         // ended by starting `next` (not registered)
    EndedToOs,       // ended to the operating system
    ScriptExhausted, // the keyboard script ran out
    Returned,        // the entry returned without a program start
};

struct RunResult {
    Ending ending = Ending::Returned;
    std::string next;             // the program started at the end
    std::vector<std::string> ran; // registered programs run after the first
};

// How a run is to end.
class Ends {
public:
    static Ends MainMenu() { return Started("MAINMENU"); } // started MAINMENU
    static Ends Started(std::string program) { return Ends(Ending::Chained, std::move(program)); }
    // The script ran out while the program waited for a key or polled idle.
    static Ends Waiting() { return Ends(Ending::ScriptExhausted); }
    static Ends ToOs() { return Ends(Ending::EndedToOs); }
    // The entry returned without starting a program.
    static Ends Returned() { return Ends(Ending::Returned); }
    // Any ending, for a caller that judges the RunResult itself (random key
    // scripts, benchmarks).
    static Ends Any() { return Ends(std::nullopt); }

    // The program may end before its script does: the keys and checkpoints
    // left over are dropped instead of failing the test.
    Ends EarlyEnd() const {
        Ends e = *this;
        e.earlyEnd_ = true;
        return e;
    }

    bool Matches(const RunResult &r) const;
    bool EarlyEndExpected() const { return earlyEnd_; }
    std::string Describe() const;

private:
    explicit Ends(std::optional<Ending> ending, std::string next = {})
        : ending_(ending), next_(std::move(next)) {}
    std::optional<Ending> ending_;
    std::string next_;
    bool earlyEnd_ = false;
};

// "started MAINMENU", "still waiting for a key", ...
std::string DescribeEnding(const RunResult &r);

// The key of a name as failure messages write it ("Enter", "F10", "PgDn",
// "Ctrl-Left"), for scripts kept as text; nothing for any other text.
std::optional<KeyCode> NamedKey(std::string_view name);

class Harness {
public:
    // Without a directory a fresh scratch directory is made and removed at
    // the end; a given directory is used as is and kept.  A script still
    // unused at the end fails the test (keys.Clear() when that is meant).
    explicit Harness(std::string directory = {});
    ~Harness();
    Harness(const Harness &) = delete;
    Harness &operator=(const Harness &) = delete;

    // Runs entry, then any registered program it starts, each with a blank
    // screen, until a start of an unregistered program, an end to the OS,
    // the end of the script or a return.  Fails the test (at the caller's
    // line, with the screen) when the run ends other than `expected` says,
    // or with some of the script unused; the unused script is dropped.
    RunResult Run(const ProgramEntry &entry, const Ends &expected, Where where = Where::Here());
    void RegisterProgram(std::string name, ProgramEntry entry);

    // What was printed to a device (CP437, CR LF line ends).
    std::string Printed(std::string_view device = "LPT1") const;
    // Path of a file in the scratch directory.
    std::string PathOf(std::string_view name) const { return dir + "/" + std::string(name); }

private:
    // The scratch directory, when the test gave none.
    std::unique_ptr<testsupport::ScratchDir> scratch_;

public:
    const std::string dir;
    Screen screen;
    ScriptedKeyboard keys;
    FileSystem files;
    CapturedListDevices lists;
    FakeSerialPort serial;
    FakeLauncher launcher;
    Platform platform;

private:
    RunResult RunPrograms(const ProgramEntry &entry);
    std::map<std::string, ProgramEntry> programs_;
};

} // namespace plat::test
