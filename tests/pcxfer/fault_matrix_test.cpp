// Every transfer against a fault at its exchanges: PCXFER's transfers run
// against KSIM on its pseudo-terminal (no line timing), first clean, then
// once for each chosen exchange n with a fault of one kind armed at the n-th
// request.  Whatever happens, the project files are as they were or as the
// clean run left them, no work file is left, a transfer that reports success
// has exactly the clean result, a controller left neither as it was nor as
// the clean download left it has been said to be so, and the next clean
// transfer in the same program gives the clean result.
//
// make test runs a sample (the first, the middle or the last exchange or a
// seeded pick in each cell, in turn); KELDRIN_FAULT_MATRIX=full (make
// fault-matrix) runs every n.  The clean run is made once per transfer kind;
// the clean runs, and then the cells, run side by side in child processes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>

#include "common/frame.h"
#include "common/project_settings.h"
#include "ksim_config.h"
#include "ksim_station.h"
#include "ladder/program.h"
#include "link/link.h"
#include "link/screen_ui.h"
#include "pcxfer/project_files.h"
#include "pcxfer/screens.h"
#include "pcxfer/transfers.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "platform/test/harness.h"
#include "tests/support/fault_cells.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"

namespace pcxfer::test {
namespace {

using testsupport::KsimPeer;
using testsupport::ScratchDir;

using namespace plat::literals;
using Files = std::map<std::string, Bytes>;

struct Kind {
    const char *name;
    bool (Transfers::*run)();
    bool download;
};

const Kind kKinds[] = {
    {"UploadEnvironment", &Transfers::UploadEnvironment, false},
    {"UploadLadder", &Transfers::UploadLadder, false},
    {"UploadState", &Transfers::UploadState, false},
    {"UploadAscii", &Transfers::UploadAscii, false},
    {"UploadExtended", &Transfers::UploadExtended, false},
    {"UploadConfig", &Transfers::UploadConfig, false},
    {"DownloadLadder", &Transfers::DownloadLadder, true},
    {"DownloadState", &Transfers::DownloadState, true},
    {"DownloadAscii", &Transfers::DownloadAscii, true},
    {"DownloadExtended", &Transfers::DownloadExtended, true},
    {"DownloadConfig", &Transfers::DownloadConfig, true},
    {"UploadComplete", &Transfers::UploadComplete, false},
    {"DownloadComplete", &Transfers::DownloadComplete, true},
};

Bytes Program() {
    using ladder::Node;
    const auto blank = ladder::kBlankMnemonic;
    const std::vector<Node> program = {Node{4, 0, blank}, Node{0, 1, blank},   Node{8, 256, blank},
                                       Node{0, 1, blank}, Node{12, 3, blank},  Node{4, 0, blank},
                                       Node{0, 3, blank}, Node{9, 300, blank}, Node{10, 301, blank},
                                       Node{0, 1, blank}, Node{13, 4, blank}};
    return ladder::MemoryRecords(std::span<const Node>(program)).Bytes();
}

// What a transfer works on: for an upload, a controller that holds the
// project and an old file on disk (so that "as it was" and "as the clean run
// left it" differ); for a download, the project's file.
// 23 extended registers, none of them 0.
Bytes ExtendedRegisters() {
    std::vector<uint16_t> x;
    for (int i = 0; i < 23; ++i)
        x.push_back(static_cast<uint16_t>(0x1100 + 7 * i));
    return EncodeExtendedFile(x);
}

void Prepare(Station &r, const Kind &kind) {
    ASSERT_TRUE(r.ksim.Ready()) << r.ksim.Output();
    const std::string name = kind.name;
    const Bytes stale{1, 2, 3, 4};
    if (name == "DownloadConfig") {
        ASSERT_TRUE(r.xfer.UploadConfig());
    }
    if (name == "UploadComplete" || name == "DownloadComplete") {
        // The whole project, in the controller and on disk.
        ASSERT_TRUE(r.xfer.UploadEnvironment());
        ASSERT_TRUE(r.xfer.UploadConfig());
        r.h.files.WriteAll("PUMP", Program());
        StateFile sta = StateFile::Empty({16, 16, 16, 32});
        sta.holdingRegisters[3] = 77;
        r.h.files.WriteAll("PUMP.STA", EncodeStateFile(sta));
        const Words asc{0x8004, 1, 0x4142, 0x4300};
        r.h.files.WriteAll("PUMP.ASC", EncodeWords(asc, ByteOrder::HighFirst));
        if (name == "UploadComplete") {
            ASSERT_TRUE(r.xfer.DownloadLadder());
            ASSERT_TRUE(r.xfer.DownloadState());
            ASSERT_TRUE(r.xfer.DownloadAscii());
            for (const char *file : {"PUMP", "PUMP.STA", "PUMP.ASC"})
                r.h.files.WriteAll(file, stale);
        }
        return;
    }
    if (name == "UploadEnvironment") r.h.files.WriteAll("PUMP.EVN", stale);
    if (name == "UploadConfig") r.h.files.WriteAll("PUMP.CFG", stale);
    if (name == "UploadLadder" || name == "DownloadLadder") {
        ASSERT_TRUE(r.xfer.UploadEnvironment());
        r.h.files.WriteAll("PUMP", Program());
        if (name == "UploadLadder") {
            ASSERT_TRUE(r.xfer.DownloadLadder());
            r.h.files.WriteAll("PUMP", stale);
        }
    }
    if (name == "UploadState" || name == "DownloadState") {
        StateFile sta = StateFile::Empty({16, 16, 16, 32});
        SetDiscrete(sta.coils, 9, true);
        sta.holdingRegisters[0] = 1234;
        sta.holdingRegisters[31] = 0xFFFF;
        r.h.files.WriteAll("PUMP.STA", EncodeStateFile(sta));
        if (name == "UploadState") {
            ASSERT_TRUE(r.xfer.DownloadState());
            r.h.files.WriteAll("PUMP.STA", stale);
        }
    }
    if (name == "UploadExtended" || name == "DownloadExtended") {
        r.h.files.WriteAll("PUMP.EXT", ExtendedRegisters());
        if (name == "UploadExtended") {
            ASSERT_TRUE(r.xfer.DownloadExtended());
            r.h.files.WriteAll("PUMP.EXT", stale);
        }
    }
    if (name == "UploadAscii" || name == "DownloadAscii") {
        const Words asc{0x8004, 1, 0x4142, 0x4300, 0x8003, 3, 0x5800};
        r.h.files.WriteAll("PUMP.ASC", EncodeWords(asc, ByteOrder::HighFirst));
        if (name == "UploadAscii") {
            ASSERT_TRUE(r.xfer.DownloadAscii());
            r.h.files.WriteAll("PUMP.ASC", stale);
        }
    }
}

Files ProjectFiles(Station &r) {
    Files out;
    for (const std::string &name : r.h.files.FileNames())
        if (name.rfind("PUMP", 0) == 0 || plat::IsWorkFileName(name))
            out[name] = r.h.files.ReadAll(name);
    return out;
}

// One part of KSIM's dump of the controller's memory.  Of the configuration,
// words 101 and 105 are left out: they are the controller's status (running,
// stopped, logged in), which a transfer changes on its way.
std::string Dump(testsupport::KsimPeer &ksim, const std::string &what) {
    std::istringstream lines(ksim.Command("dump " + what));
    std::string out;
    for (std::string line; std::getline(lines, line);)
        if (what != "config" || (line.rfind("  101 ", 0) != 0 && line.rfind("  105 ", 0) != 0))
            out += line + "\n";
    return out;
}

std::string Controller(Station &r) {
    std::string all;
    for (const char *what : {"config", "logic", "state", "messages", "extended"})
        all += Dump(r.ksim, what);
    return all;
}

// No reply, busy once and for ever, a refusal, an exception reply, a damaged
// check value, a cut reply, a byte dropped, a reply split by 16 ms, a reply
// from another station and one to another kind of request.
const char *const kFaults[] = {"drop",       "busy",      "busyforever", "nak",
                               "exc:3",      "badcrc",    "truncate:3",  "dropbyte:2",
                               "split:3,16", "station:9", "stale"};

// The keys a faulted transfer may wait for: messages and the port error box
// (a key retries once).  Row 16 of each message is kept.
void AnswerEveryMessage(Station &r, std::vector<std::string> &said) {
    for (int i = 0; i < 40; ++i)
        r.h.keys.Then([&r, &said] { said.push_back(r.h.screen.Text(16, 20, 40)); })
            .Type(plat::keys::Enter);
}

// What the clean run of a kind did: its exchanges and what it left.
struct Clean {
    long exchanges = 0;
    Files files;
    std::string controller;
};

// One cell: the kind with `fault` armed at exchange n.
void RunCell(const Kind &kind, const Clean &clean, const std::string &fault, long n) {
    ScratchDir dir;
    Station r(dir.path,
              {"--pace", "off", "--reset-ms", "0", "--cfg", SmallConfiguration(dir.path)});
    Prepare(r, kind);
    if (::testing::Test::HasFatalFailure()) return;
    const Files before = ProjectFiles(r);
    const std::string controllerBefore = Controller(r);
    ASSERT_EQ(r.ksim.Command("fault " + fault + "@nth=" + std::to_string(n)).rfind("OK", 0), 0u);
    std::vector<std::string> said;
    AnswerEveryMessage(r, said);
    const bool ok = (r.xfer.*kind.run)();
    r.h.keys.Clear();

    const Files after = ProjectFiles(r);
    for (const auto &[name, bytes] : after)
        EXPECT_FALSE(plat::IsWorkFileName(name)) << name << " left behind";
    // File by file: a transfer of several files (Complete) may have
    // replaced some and kept others.
    for (const auto &[name, bytes] : after) {
        const bool old = before.count(name) && before.at(name) == bytes;
        const bool fresh = clean.files.count(name) && clean.files.at(name) == bytes;
        EXPECT_TRUE(old || fresh) << name << " is neither as it was nor as the clean run left it";
    }
    for (const auto &[name, bytes] : before)
        EXPECT_TRUE(after.count(name) || !clean.files.count(name)) << name << " is gone";
    const std::string controller = Controller(r);
    if (ok) {
        EXPECT_EQ(after, clean.files) << "reported success";
        EXPECT_EQ(controller, clean.controller) << "reported success";
    } else if (kind.download && controller != controllerBefore && controller != clean.controller) {
        bool toldSo = false;
        for (std::string line : said) {
            for (char &c : line)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            toldSo = toldSo || line.find("abort") != std::string::npos ||
                     line.find("fail") != std::string::npos ||
                     line.find("error") != std::string::npos;
        }
        EXPECT_TRUE(toldSo) << "a half-written controller was not reported";
    }
    // Still usable: the next clean transfer gives the clean result.
    r.ksim.Command("fault clear");
    std::vector<std::string> again;
    AnswerEveryMessage(r, again);
    EXPECT_TRUE((r.xfer.*kind.run)()) << "the next clean transfer";
    r.h.keys.Clear();
    EXPECT_EQ(ProjectFiles(r), clean.files);
    if (kind.download) {
        EXPECT_EQ(Controller(r), clean.controller);
    }
}

// The clean run: its exchanges and what it left.
void CleanRun(const Kind &kind, Clean &clean) {
    ScratchDir dir;
    Station r(dir.path,
              {"--pace", "off", "--reset-ms", "0", "--cfg", SmallConfiguration(dir.path)});
    Prepare(r, kind);
    if (::testing::Test::HasFatalFailure()) return;
    const long before = r.port.writes;
    ASSERT_TRUE((r.xfer.*kind.run)()) << kind.name;
    clean.exchanges = r.port.writes - before;
    clean.files = ProjectFiles(r);
    clean.controller = Controller(r);
}

std::string PackClean(const Clean &c) {
    std::vector<std::string> fields{std::to_string(c.exchanges), c.controller};
    for (const auto &[name, bytes] : c.files) {
        fields.push_back(name);
        fields.push_back(std::string(bytes.begin(), bytes.end()));
    }
    return testsupport::Pack(fields);
}

Clean UnpackClean(const std::vector<std::string> &fields) {
    Clean c;
    c.exchanges = std::stol(fields.at(0));
    c.controller = fields.at(1);
    for (std::size_t i = 2; i + 1 < fields.size(); i += 2)
        c.files[fields[i]] = Bytes(fields[i + 1].begin(), fields[i + 1].end());
    return c;
}

// Every transfer kind: the clean runs side by side, then every cell (every
// fault kind at the chosen exchanges) side by side.
TEST(FaultMatrix, NoFaultCostsAFileOrHidesAHalfWrittenController) {
    std::vector<std::string> kinds;
    for (const Kind &k : kKinds)
        kinds.push_back(k.name);
    testsupport::RunFaultMatrix(
        kinds, std::vector<std::string>(std::begin(kFaults), std::end(kFaults)),
        [](std::size_t k) {
            Clean c;
            CleanRun(kKinds[k], c);
            return PackClean(c);
        },
        [](std::size_t k, const std::vector<std::string> &clean, const std::string &fault, long n) {
            RunCell(kKinds[k], UnpackClean(clean), fault, n);
        });
}

// Damaged project files: each download meets a cut file, one with flipped
// bytes and one of another kind.  It refuses the file before it logs in (the
// controller as it was), or it sends it whole: the controller then holds what
// KSIM's own readers make of the same file.
struct Damage {
    int kind; // a download of kKinds
    const char *how;
};

// The file a download sends (a Complete download meets a damaged ladder),
// KSIM's option that reads it, and the part of KSIM's dump it fills.
struct Target {
    const char *file, *option, *dump;
};

Target TargetOf(const std::string &kind) {
    if (kind == "DownloadState") return {"PUMP.STA", "--sta", "state"};
    if (kind == "DownloadAscii") return {"PUMP.ASC", "--asc", "messages"};
    if (kind == "DownloadExtended") return {"PUMP.EXT", "--ext", "extended"};
    if (kind == "DownloadConfig") return {"PUMP.CFG", "--cfg", "config"};
    return {"PUMP", "--ladder", "logic"};
}

Bytes Damaged(const Bytes &good, const std::string &how, const std::string &kind) {
    Bytes b = good;
    if (how == "cut") {
        b.resize(b.size() * 2 / 3);
        if (!b.empty() && b.size() % 2 == 0) b.pop_back(); // through a word and a record
    } else if (how == "flipped") {
        for (std::size_t at : {b.size() / 4, b.size() / 2, b.size() * 3 / 4})
            if (at < b.size()) b[at] ^= 0x5A;
    } else { // a file of another kind: a ladder for the data files, else messages
        b = kind == "DownloadLadder" || kind == "DownloadComplete"
                ? EncodeWords(Words{0x8004, 1, 0x4142, 0x4300}, ByteOrder::HighFirst)
                : Program();
    }
    return b;
}

// KSIM's trace keeps its last lines: a rule that never fires (there is no
// function 99) marks where the download began.
void MarkTrace(Station &r) {
    ASSERT_EQ(r.ksim.Command("fault drop@fn=99").rfind("OK", 0), 0u);
}

// A log-in reached KSIM after the mark (or the mark has left the trace).
bool LoggedInSinceTheMark(Station &r) {
    const std::string trace = r.ksim.Command("trace 100000");
    const auto mark = trace.rfind("FAULT ARM");
    return mark == std::string::npos || trace.find("Login", mark) != std::string::npos;
}

void PrintTo(const Damage &d, std::ostream *os) {
    *os << kKinds[d.kind].name << " " << d.how;
}

class DamagedFiles : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFiles, AreRefusedBeforeTheLoginOrSentWhole) {
    const Kind &kind = kKinds[GetParam().kind];
    const std::string how = GetParam().how;
    const Target target = TargetOf(kind.name);
    ScratchDir dir;
    const std::string config = SmallConfiguration(dir.path);
    Station r(dir.path, {"--pace", "off", "--reset-ms", "0", "--cfg", config});
    Prepare(r, kind);
    if (HasFatalFailure()) return;
    r.h.files.WriteAll(target.file, Damaged(r.h.files.ReadAll(target.file), how, kind.name));
    const Files before = ProjectFiles(r);
    const std::string controllerBefore = Controller(r);
    MarkTrace(r);

    std::vector<std::string> said;
    AnswerEveryMessage(r, said);
    const bool ok = (r.xfer.*kind.run)();
    r.h.keys.Clear();
    EXPECT_EQ(ProjectFiles(r), before) << "a download changed the project's files";
    const std::string controller = Controller(r);
    if (!LoggedInSinceTheMark(r) && controller == controllerBefore) return; // refused
    EXPECT_TRUE(ok) << "the controller changed, and the download failed";
    // Sent whole: as KSIM reads the same file into the same controller.
    ScratchDir refDir;
    std::vector<std::string> args{"--pace", "off", "--cfg", config};
    if (std::string(target.option) != "--cfg")
        args.insert(args.end(), {target.option, dir.path + "/" + target.file});
    else
        args.back() = dir.path + "/" + target.file;
    testsupport::KsimPeer reference(refDir.path, args);
    ASSERT_TRUE(reference.Ready())
        << "the file was sent, and KSIM's reader refuses it: " << reference.Output();
    EXPECT_EQ(Dump(r.ksim, target.dump), Dump(reference, target.dump));
}

std::vector<Damage> AllDamages() {
    std::vector<Damage> cases;
    for (int k = 0; k < static_cast<int>(std::size(kKinds)); ++k)
        if (kKinds[k].download)
            for (const char *how : {"cut", "flipped", "other"})
                cases.push_back({k, how});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Downloads, DamagedFiles, ::testing::ValuesIn(AllDamages()),
                         [](const ::testing::TestParamInfo<Damage> &info) {
                             return std::string(kKinds[info.param.kind].name) + "_" +
                                    info.param.how;
                         });

} // namespace
} // namespace pcxfer::test
