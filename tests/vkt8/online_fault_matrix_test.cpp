// VKT8's controller edits against a fault at each of their exchanges: the
// log-in, network edits (placing, changing and deleting elements, inserting
// and deleting columns, clearing a network), forcing and a register write
// from the reference editor and a message write, run headless against KSIM
// on its pseudo-terminal (no line timing), first clean, then once for each
// chosen exchange n with a fault of one kind armed at the n-th request.  Whatever
// happens, the controller's memory is as it was or as the clean run left it
// (an edit goes in whole or not at all), an edit that did not go in has been
// reported, and once the faults are cleared VKT8 shows what the controller
// holds, as a clean VKT8 shows it.
//
// make test runs a sample (the first, the middle or the last exchange or a
// seeded pick in each cell, in turn); KELDRIN_FAULT_MATRIX=full (make
// fault-matrix) runs every n.  The clean run is made once per edit; the
// clean runs, and then the cells, run side by side in child processes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ksim_config.h"
#include "online_controller.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "platform/test/harness.h"
#include "platform/text.h"
#include "tests/support/counting_port.h"
#include "tests/support/fault_cells.h"
#include "tests/support/ksim_ladder.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"
#include "vkt8/texts.h"
#include "vkt8/vkt8.h"

namespace {

namespace K = plat::keys;
using testsupport::KsimPeer;
using testsupport::ScratchDir;

// The keyboard VKT8 reads: the script, with two additions.  A message
// waiting on row 2 for Enter is answered and kept (the faults decide which
// messages come, so a script cannot say where), and Pause(n) lets VKT8 run n
// idle passes before the script's next key, as a user who waits.
class MatrixKeys : public plat::Keyboard {
public:
    MatrixKeys(plat::test::ScriptedKeyboard &script, const plat::Screen &screen)
        : script_(script), screen_(screen) {}

    bool Available() override {
        if (MessageShown()) return true;
        if (Pausing()) return false;
        const bool available = script_.Available(); // runs the checkpoints
        return !Pausing() && available;
    }
    std::optional<plat::KeyCode> Poll() override {
        if (!Available()) return std::nullopt;
        return Wait();
    }
    plat::KeyCode Wait() override {
        if (MessageShown()) {
            said.push_back(Row2());
            return K::Enter;
        }
        if (pause_ > 0) EndPause(); // VKT8 had nothing to do
        return script_.Wait();
    }
    void Pause(int passes) { pause_ = passes; }
    // Runs `step` now, or when the pause ends.
    void AfterPause(std::function<void()> step) {
        if (pause_ > 0)
            afterPause_.push_back(std::move(step));
        else
            step();
    }

    std::vector<std::string> said;

private:
    std::string Row2() const { return plat::Trim(screen_.Text(2, 1, 80)); }
    // One of the module's messages on row 2 (a prompt, a notice or a screen
    // over the row is none).
    bool MessageShown() const {
        namespace msg = vkt8::msg;
        const std::string row = Row2();
        if (row.rfind(plat::Trim(msg::ErrorCode), 0) == 0) return true;
        for (std::string_view text :
             {msg::LoginAlreadyActivated, msg::NotLoggedIn, msg::DimAwareness,
              msg::CommunicationError, msg::BadTypeOrNumber, msg::CoilUsed, msg::NoMessageFound,
              msg::NotFound, msg::BadReference, msg::NoNetwork, msg::EmptyController, msg::RowBlock,
              msg::MessageEmpty, msg::NoElement, msg::MessageTooLong, msg::MemoryProtectOn})
            if (row == plat::Trim(text)) return true;
        return false;
    }
    bool Pausing() {
        if (pause_ == 0) return false;
        if (--pause_ == 0) EndPause();
        return true;
    }
    void EndPause() {
        pause_ = 0;
        std::vector<std::function<void()>> steps;
        steps.swap(afterPause_);
        for (const auto &step : steps)
            step();
    }

    plat::test::ScriptedKeyboard &script_;
    const plat::Screen &screen_;
    int pause_ = 0;
    std::vector<std::function<void()>> afterPause_;
};

// The idle passes a step waits for: the queued writes go and every line
// with a quantity is read again.
constexpr int kPause = 8;

using Keys = std::vector<std::string>;

// One edit: the keys from the start of VKT8 to where it begins (the view of
// the controller before it on the screen), the edit, and the keys that show
// the controller's state again once the faults are cleared.  `rows` is the
// part of the screen that shows it.
struct Kind {
    const char *name;
    Keys setup, edit, verify;
    int firstRow, lastRow;
};

const Keys kLogin = {"Enter", " "};

Keys Join(std::initializer_list<Keys> parts) {
    Keys out;
    for (const Keys &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Kind kKinds[] = {
    // The log-in and its status screen; then (logged in already, or now)
    // the editor menu.
    {"Login", {}, {"Enter"}, {" ", "l", "Enter", " ", "e", "Enter"}, 3, 25},
    // Coil 5 forced on and disabled on a reference editor line.
    {"Force",
     Join({kLogin, {"e", "Enter", "t", "Enter", "r", "Enter", "5", "Enter", "Pause"}}),
     {"Right", "1", "d", "Enter", "Pause"},
     {"Pause"},
     7,
     7},
    // The same coil enabled and forced off again.
    {"Release",
     Join({kLogin,
           {"e", "Enter", "t", "Enter", "r", "Enter", "5", "Enter", "Right", "1", "d", "Enter",
            "Pause"}}),
     {"0", "e", "Enter", "Pause"},
     {"Pause"},
     7,
     7},
    // 40001 set to 65535.
    {"Register",
     Join({kLogin, {"e", "Enter", "t", "Enter", "r", "Enter", "40001", "Enter", "Pause"}}),
     {"Right", "65535", "Enter", "Pause"},
     {"Pause"},
     7,
     7},
    // A contact on 10002 after the contact of network 1.
    {"PlaceContact",
     Join({kLogin, {"e", "Enter", "r", "Enter", "1", "Enter"}}),
     {"l", "Enter", "Enter", "Right", "Enter", "10002", "Enter"},
     {"p", "Enter", "p", "Enter", "r", "Enter", "1", "Enter"},
     3,
     25},
    // The contact of network 1 changed to 10003.
    {"ChangeReference",
     Join({kLogin, {"e", "Enter", "r", "Enter", "1", "Enter"}}),
     {"F9", "10003", "Enter"},
     {"r", "Enter", "1", "Enter"},
     3,
     25},
    // Coil 00002 in column 11 of a new network: its column starts go in
    // first, one request each.
    {"CoilInNewNetwork",
     Join({kLogin, {"e", "Enter", "r", "Enter", "1", "Enter", "n", "Enter", "Enter"}}),
     {"l", "Enter", "Enter", "Left", "Tab", "Tab", "Tab", "Tab", "Tab", "Enter", "00002", "Enter"},
     {"p", "Enter", "p", "Enter", "r", "Enter", "2", "Enter"},
     3,
     25},
    // Message 3 rewritten, longer than one frame, over an old one.
    {"WriteMessage",
     Join({kLogin,
           {"e", "Enter", "a", "Enter", "e", "Enter", "'OLD',", "Enter", "w", "Enter", "3", "Enter",
            "c", "Enter", "r", "Enter", "3", "Enter"}}),
     {"c", "Enter", "e", "Enter", "'PUMP ',I4,/,'PRESSURE IN THE SECOND TANK IS HIGH',2I4,",
      "Enter", "w", "Enter", "3", "Enter"},
     {"c", "Enter", "r", "Enter", "3", "Enter"},
     7,
     25},
    // An empty column inserted before column 1 of network 2.
    {"InsertColumn",
     Join({kLogin, {"e", "Enter", "r", "Enter", "2", "Enter"}}),
     {"i", "Enter", "Enter", "p", "Enter"},
     {"r", "Enter", "2", "Enter"},
     3,
     25},
    // Column 1 of network 2 deleted: its contact, then its start.
    {"DeleteColumn",
     Join({kLogin, {"e", "Enter", "r", "Enter", "2", "Enter"}}),
     {"i", "Enter", "d", "Enter", "p", "Enter"},
     {"r", "Enter", "2", "Enter"},
     3,
     25},
    // The contact of the last column of network 2 deleted (F10), and with
    // it the column's start.
    {"DeleteLastElement",
     Join({kLogin, {"e", "Enter", "r", "Enter", "2", "Enter"}}),
     {"Right", "F10"},
     {"r", "Enter", "2", "Enter"},
     3,
     25},
    // Network 2 cleared, column by column, and deleted.
    {"Clear",
     Join({kLogin, {"e", "Enter", "r", "Enter", "2", "Enter"}}),
     {"c", "Enter", "Enter", "Enter"},
     {"r", "Enter", "1", "Enter", "PgDn"},
     3,
     25},
};

std::string WriteLadder(const std::string &dir) {
    // Network 1: a contact on 10001 (the first input after the 16 coils) and
    // coil 00001.
    std::vector<plclink::LinkNode> net = {{4, 0}, {0, 1}, {8, 16}};
    for (int c = 2; c <= 10; ++c)
        net.push_back({0, 0});
    net.push_back({0, 1});
    net.push_back({12, 0});
    // Network 2: contacts on 10002 and 10003 in columns 1 and 2.
    for (const plclink::LinkNode n : {plclink::LinkNode{4, 0}, {0, 1}, {8, 17}, {0, 1}, {8, 18}})
        net.push_back(n);
    testsupport::WriteKsimLadder(dir + "/PLANT", net);
    return dir + "/PLANT";
}

// VKT8 on the real link and serial port, KSIM behind it.
struct Station {
    explicit Station(const std::string &dir)
        : ksim(dir, {"--pace", "off", "--reset-ms", "0", "--cfg",
                     pcxfer::test::SmallConfiguration(dir), "--ladder", WriteLadder(dir)}),
          h(dir), real(clock, dir), port(real),
          keys(h.keys, h.screen), platform{h.screen, keys, h.files, h.lists, port, h.launcher} {
        vkt8::test::WriteColours(h);
    }
    std::string Controller() {
        return ksim.Command("dump logic") + ksim.Command("dump state") +
               ksim.Command("dump messages");
    }
    std::string View(const Kind &kind) {
        std::string out;
        for (int row = kind.firstRow; row <= kind.lastRow; ++row)
            out += h.screen.Text(row, 1, 80) + "\n";
        return out;
    }
    // A checkpoint that waits for the pause before it.
    void Then(std::function<void()> step) {
        h.keys.Then([this, step] { keys.AfterPause(step); });
    }
    void Type(const Keys &keys) {
        for (const std::string &k : keys) {
            if (k == "Pause")
                h.keys.Then([this] { this->keys.Pause(kPause); });
            else if (const auto key = plat::test::NamedKey(k))
                h.keys.Type(*key);
            else
                h.keys.Type(k);
        }
    }

    KsimPeer ksim;
    plat::test::Harness h;
    plat::RealPollClock clock;
    plat::LinuxSerialPort real;
    testsupport::CountingPort port;
    MatrixKeys keys;
    plat::Platform platform;
};

// What one run of an edit showed and left.
struct Outcome {
    long exchanges = 0;                // of the edit
    std::string before, edited, after; // the views: before the edit, after
                                       // it, and once the faults are cleared
    std::string controllerBefore, controller;
    std::vector<std::string> saidInEdit;
};

// Runs the kind; `fault` (when not empty) is armed as the edit begins.
Outcome RunKind(Station &s, const Kind &kind, const std::string &fault) {
    Outcome o;
    long mark = 0;
    size_t saidMark = 0;
    s.Type(kind.setup);
    s.Then([&] {
        o.before = s.View(kind);
        o.controllerBefore = s.Controller();
        mark = s.port.writes;
        saidMark = s.keys.said.size();
        if (!fault.empty()) {
            EXPECT_EQ(s.ksim.Command("fault " + fault).rfind("OK", 0), 0u) << fault;
        }
    });
    s.Type(kind.edit);
    s.Then([&] {
        o.exchanges = s.port.writes - mark;
        o.edited = s.View(kind);
        o.saidInEdit.assign(s.keys.said.begin() + static_cast<long>(saidMark), s.keys.said.end());
        o.controller = s.Controller();
        s.ksim.Command("fault clear");
    });
    s.Type(kind.verify);
    s.Then([&] { o.after = s.View(kind); });
    s.h.keys.maxIdlePolls = 3;
    s.h.Run([&](plat::Platform &) { vkt8::RunVkt8(s.platform); }, plat::test::Ends::Waiting());
    return o;
}

// No reply, busy once and for ever, a refusal, an exception reply, a damaged
// check value, a cut reply, a byte dropped, a reply split by 16 ms, a reply
// from another station and one to another kind of request.
const char *const kFaults[] = {"drop",       "busy",      "busyforever", "nak",
                               "exc:3",      "badcrc",    "truncate:3",  "dropbyte:2",
                               "split:3,16", "station:9", "stale"};

// One cell: the edit with `fault` armed at its n-th exchange, judged
// against the clean run.
void RunCell(const Kind &kind, const Outcome &clean, const std::string &fault, long n) {
    ScratchDir dir;
    Station s(dir.path);
    ASSERT_TRUE(s.ksim.Ready()) << s.ksim.Output();
    const Outcome o = RunKind(s, kind, fault + "@nth=" + std::to_string(n));
    std::string said;
    for (const std::string &m : o.saidInEdit)
        said += "[" + m + "] ";
    EXPECT_EQ(o.controllerBefore, clean.controllerBefore);
    const bool untouched = o.controller == clean.controllerBefore;
    const bool applied = o.controller == clean.controller;
    EXPECT_TRUE(untouched || applied)
        << "the controller is neither as it was nor as the clean edit left it:\n"
        << o.controller << "said: " << said;
    if (untouched && !applied) {
        EXPECT_FALSE(o.saidInEdit.empty()) << "an edit that did not go in was not reported";
    }
    // A screen that ends the edit otherwise than the clean one has said why.
    if (o.edited != clean.edited) {
        EXPECT_FALSE(o.saidInEdit.empty()) << "the edit ended elsewhere without a word:\n"
                                           << o.edited;
    }
    // Faults cleared, VKT8 shows what the controller holds.
    if (applied) {
        EXPECT_EQ(o.after, clean.after) << "said: " << said;
    } else if (untouched) {
        EXPECT_EQ(o.after, clean.before) << "said: " << said;
    }
}

// The clean run, and its outcome packed for the cells: the exchanges first.
std::string CleanRun(const Kind &kind) {
    ScratchDir dir;
    Station s(dir.path);
    EXPECT_TRUE(s.ksim.Ready()) << s.ksim.Output();
    const Outcome o = RunKind(s, kind, "");
    EXPECT_TRUE(o.saidInEdit.empty()) << o.saidInEdit.front();
    if (std::string(kind.name) != "Login") {
        EXPECT_NE(o.controller, o.controllerBefore) << "the clean edit changed nothing";
    }
    std::vector<std::string> fields{std::to_string(o.exchanges), o.before,    o.edited, o.after,
                                    o.controllerBefore,          o.controller};
    fields.insert(fields.end(), o.saidInEdit.begin(), o.saidInEdit.end());
    return testsupport::Pack(fields);
}

Outcome UnpackOutcome(const std::vector<std::string> &f) {
    Outcome o;
    o.exchanges = std::stol(f.at(0));
    o.before = f.at(1), o.edited = f.at(2), o.after = f.at(3);
    o.controllerBefore = f.at(4), o.controller = f.at(5);
    o.saidInEdit.assign(f.begin() + 6, f.end());
    return o;
}

// Every edit: the clean runs side by side, then every cell (every fault kind
// at the chosen exchanges) side by side.
TEST(OnlineFaultMatrix, AnEditGoesInWholeOrIsReportedAndTheScreenShowsWhich) {
    std::vector<std::string> kinds;
    for (const Kind &k : kKinds)
        kinds.push_back(k.name);
    testsupport::RunFaultMatrix(
        kinds, std::vector<std::string>(std::begin(kFaults), std::end(kFaults)),
        [](std::size_t k) { return CleanRun(kKinds[k]); },
        [](std::size_t k, const std::vector<std::string> &clean, const std::string &fault, long n) {
            RunCell(kKinds[k], UnpackOutcome(clean), fault, n);
        });
}

} // namespace
