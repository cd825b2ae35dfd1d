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
// fault-matrix) runs every n.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <ostream>
#include <random>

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
    {"UploadConfig", &Transfers::UploadConfig, false},
    {"DownloadLadder", &Transfers::DownloadLadder, true},
    {"DownloadState", &Transfers::DownloadState, true},
    {"DownloadAscii", &Transfers::DownloadAscii, true},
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
void Prepare(Station &r, const Kind &kind) {
    ASSERT_TRUE(r.ksim.Ready()) << r.ksim.Output();
    const std::string name = kind.name;
    const Bytes stale{1, 2, 3, 4};
    if (name == "DownloadConfig") ASSERT_TRUE(r.xfer.UploadConfig());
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

std::string Controller(Station &r) {
    return r.ksim.Command("dump logic") + r.ksim.Command("dump state") +
           r.ksim.Command("dump messages");
}

const char *const kFaults[] = {"drop",   "busy",       "busyforever", "nak",
                               "badcrc", "truncate:3", "dropbyte:2",  "station:9"};

struct Cell {
    int kind, fault;
};

std::string CellName(const ::testing::TestParamInfo<Cell> &info) {
    std::string fault = kFaults[info.param.fault];
    for (char &c : fault)
        if (c == ':') c = '_';
    return std::string(kKinds[info.param.kind].name) + "_" + fault;
}

void PrintTo(const Cell &c, std::ostream *os) {
    *os << kKinds[c.kind].name << " " << kFaults[c.fault];
}

class FaultMatrix : public ::testing::TestWithParam<Cell> {};

// The keys a faulted transfer may wait for: messages and the port error box
// (a key retries once).  Row 16 of each message is kept.
void AnswerEveryMessage(Station &r, std::vector<std::string> &said) {
    for (int i = 0; i < 40; ++i)
        r.h.keys.Then([&r, &said] { said.push_back(r.h.screen.Text(16, 20, 40)); })
            .Type(plat::keys::Enter);
}

TEST_P(FaultMatrix, NoFaultCostsAFileOrHidesAHalfWrittenController) {
    const Kind &kind = kKinds[GetParam().kind];
    const std::string fault = kFaults[GetParam().fault];

    // The clean run: its exchanges and its result.
    long exchanges = 0;
    Files clean;
    std::string cleanController;
    {
        ScratchDir dir;
        Station r(dir.path,
                  {"--pace", "off", "--reset-ms", "0", "--cfg", SmallConfiguration(dir.path)});
        Prepare(r, kind);
        if (HasFatalFailure()) return;
        const long before = r.port.writes;
        ASSERT_TRUE((r.xfer.*kind.run)()) << kind.name;
        exchanges = r.port.writes - before;
        clean = ProjectFiles(r);
        cleanController = Controller(r);
    }
    ASSERT_GT(exchanges, 0);

    std::vector<long> picks;
    if (std::getenv("KELDRIN_FAULT_MATRIX") &&
        std::string(std::getenv("KELDRIN_FAULT_MATRIX")) == "full") {
        for (long n = 1; n <= exchanges; ++n)
            picks.push_back(n);
    } else {
        // The sample: the first, the middle and the last exchange and a
        // seeded pick, one of them in each cell and turn about, so that every
        // transfer kind and every fault kind meets all four.
        std::mt19937 rng(static_cast<unsigned>(GetParam().kind * 31 + GetParam().fault));
        const long positions[] = {
            1, (exchanges + 1) / 2, exchanges,
            1 + static_cast<long>(rng() % static_cast<unsigned long>(exchanges))};
        picks = {positions[(GetParam().kind + GetParam().fault) % 4]};
    }
    int held = 0;
    for (const long n : picks) {
        SCOPED_TRACE(std::string(kind.name) + " " + fault + " at exchange " + std::to_string(n) +
                     " of " + std::to_string(exchanges));
        ScratchDir dir;
        Station r(dir.path,
                  {"--pace", "off", "--reset-ms", "0", "--cfg", SmallConfiguration(dir.path)});
        Prepare(r, kind);
        if (HasFatalFailure()) return;
        const Files before = ProjectFiles(r);
        const std::string controllerBefore = Controller(r);
        ASSERT_EQ(r.ksim.Command("fault " + fault + "@nth=" + std::to_string(n)).rfind("OK", 0),
                  0u);
        std::vector<std::string> said;
        AnswerEveryMessage(r, said);
        const bool ok = (r.xfer.*kind.run)();
        r.h.keys.Clear();
        const int failuresBefore = ::testing::Test::HasFailure() ? 1 : 0;

        const Files after = ProjectFiles(r);
        for (const auto &[name, bytes] : after)
            EXPECT_FALSE(plat::IsWorkFileName(name)) << name << " left behind";
        // File by file: a transfer of several files (Complete) may have
        // replaced some and kept others.
        for (const auto &[name, bytes] : after) {
            const bool old = before.count(name) && before.at(name) == bytes;
            const bool fresh = clean.count(name) && clean.at(name) == bytes;
            EXPECT_TRUE(old || fresh)
                << name << " is neither as it was nor as the clean run left it";
        }
        for (const auto &[name, bytes] : before)
            EXPECT_TRUE(after.count(name) || !clean.count(name)) << name << " is gone";
        const std::string controller = Controller(r);
        if (ok) {
            EXPECT_EQ(after, clean) << "reported success";
            EXPECT_EQ(controller, cleanController) << "reported success";
        } else if (kind.download && controller != controllerBefore &&
                   controller != cleanController) {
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
        EXPECT_EQ(ProjectFiles(r), clean);
        if (kind.download) EXPECT_EQ(Controller(r), cleanController);
        if ((::testing::Test::HasFailure() ? 1 : 0) == failuresBefore) ++held;
    }
    std::printf("fault matrix: %-18s %-12s cells %zu held %d\n", kind.name, fault.c_str(),
                picks.size(), held);
}

std::vector<Cell> AllCells() {
    std::vector<Cell> cells;
    for (int k = 0; k < static_cast<int>(std::size(kKinds)); ++k)
        for (int f = 0; f < static_cast<int>(std::size(kFaults)); ++f)
            cells.push_back({k, f});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(Transfers, FaultMatrix, ::testing::ValuesIn(AllCells()), CellName);

} // namespace
} // namespace pcxfer::test
