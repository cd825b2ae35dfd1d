// The road of a real project: PCXFER uploads the state table and the extended
// registers from KSIM, TABED edits them, PCXFER downloads them into KSIM and
// uploads them again.  Both programs run headless as a user drives them, the
// link on the real serial port over KSIM's pseudo-terminal.
#include <gtest/gtest.h>

#include "../pcxfer/ksim_config.h"
#include "common/colour_table.h"
#include "common/project_settings.h"
#include "pcxfer/pcxfer.h"
#include "platform/errors.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "platform/test/harness.h"
#include "state/extended_file.h"
#include "state/state_file.h"
#include "tabed/tabed.h"
#include "tests/support/fast_line_port.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"

namespace tabed {
namespace {

namespace K = plat::keys;
using pcxfer::test::ExtendedConfiguration;
using state::Bytes;
using testsupport::KsimPeer;
using testsupport::ScratchDir;

class Project {
public:
    explicit Project(std::vector<std::string> ksimArgs) : ksim{dir.path, std::move(ksimArgs)} {
        // The highest rate PCXFER offers, on a line faster still: these tests
        // are about the files and the controller's memory, not the line time.
        common::ProjectSettings settings = common::CompleteSettings("PUMP", "LIB");
        settings.Line(12) = "COM1:19200,E,8,1,cs,ds,cd";
        h.files.WriteLines("VKT7.CFG", common::FormatProjectSettings(settings));
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    }

    // Runs a program until it starts the main menu; every run must end so.
    void Run(void (*program)(plat::Platform &),
             plat::test::Where where = plat::test::Where::Here()) {
        h.Run([&](plat::Platform &) { program(platform); }, plat::test::Ends::MainMenu(), where);
    }
    // PCXFER: an item of the Upload or the Dload pull-down, its completion
    // box, then Return.
    void Transfer(const char *menu, const char *item,
                  plat::test::Where where = plat::test::Where::Here()) {
        const std::string done = menu == std::string("U") ? "Upload Complete" : "Download Complete";
        h.keys.Type(menu, item, K::Enter)
            .Then([this, done] {
                EXPECT_EQ(h.screen.Text(16, 20, static_cast<int>(done.size())), done);
            })
            .Type(K::Enter, "R");
        Run(pcxfer::RunPcxfer, where);
    }
    Bytes File(const char *name) { return h.files.ReadAll(name); }
    long Get(const std::string &ref) {
        const std::string reply = ksim.Command("get " + ref);
        return reply.rfind("OK ", 0) == 0 ? std::stol(reply.substr(3)) : -1;
    }

    ScratchDir dir;
    KsimPeer ksim;
    plat::test::Harness h{dir.path};
    plat::RealPollClock clock;
    plat::LinuxSerialPort real{clock, dir.path};
    testsupport::FastLinePort port{real};
    plat::Platform platform{h.screen, h.keys, h.files, h.lists, port, h.launcher};
};

// The tables of a state file, without the words a file may carry after them.
Bytes Tables(const Bytes &sta) {
    const auto f = state::DecodeStateFile(sta);
    return f ? state::EncodeStateFile(*f) : Bytes{};
}

TEST(KsimRoundTrip, StateTableEditedOffLineGoesIntoTheController) {
    Project p({"--pace", "off", "--reset-ms", "0", "--reply-delay-ms", "0"});
    ASSERT_TRUE(p.ksim.Ready()) << p.ksim.Output();
    p.Transfer("U", "S");
    const auto shape = state::DecodeStateFile(p.File("PUMP.STA"));
    ASSERT_TRUE(shape);
    const state::ReferenceQuantities q = shape->quantities;
    ASSERT_GE(q.q4, 2);
    const std::string lastHolding = std::to_string(40000 + q.q4);

    // TABED: coil 5 on and disabled, input 3 disabled, 30002 = 1234, 40001
    // = 40000, the last holding register = 7, and "HELLO" from 40010 by F9.
    auto line = [&](const std::string &ref, const char *mode, const char *quantity) {
        p.h.keys.Type(ref, K::Enter, mode, K::Enter, quantity, K::Enter);
    };
    p.h.keys.Type(K::Enter);
    line("00005", "", "001");
    p.h.keys.Type(K::Right, "1D", K::Enter, K::Down);
    line("10003", "", "001");
    p.h.keys.Type(K::Right, "0D", K::Enter, K::Down);
    line("30002", "D", "001");
    p.h.keys.Type(K::Right, "01234", K::Enter, K::Down);
    line("40001", "D", "001");
    p.h.keys.Type(K::Right, "40000", K::Enter, K::Down);
    line(lastHolding, "D", "001");
    p.h.keys.Type(K::Right, "00007", K::Enter, K::Down);
    line("40010", "A", "003");
    p.h.keys.Type(K::F9, "HELLO", K::Enter, K::Esc, K::Esc);
    const Bytes uploaded = p.File("PUMP.STA");
    p.Run(RunTabed);
    const Bytes edited = p.File("PUMP.STA");
    ASSERT_EQ(edited.size(), uploaded.size());
    using state::SectionRecord;
    using state::StateSection;
    std::vector<long> expected{SectionRecord(q, StateSection::Coils, 0),
                               SectionRecord(q, StateSection::InputRegisters, 1),
                               SectionRecord(q, StateSection::HoldingRegisters, 0)};
    for (int i = 9; i <= 11; ++i)
        expected.push_back(SectionRecord(q, StateSection::HoldingRegisters, i));
    expected.push_back(SectionRecord(q, StateSection::HoldingRegisters, q.q4 - 1));
    expected.push_back(SectionRecord(q, StateSection::CoilDisables, 0));
    expected.push_back(SectionRecord(q, StateSection::InputDisables, 0));
    std::vector<long> changed;
    for (std::size_t i = 0; i + 1 < edited.size(); i += 2)
        if (edited[i] != uploaded[i] || edited[i + 1] != uploaded[i + 1])
            changed.push_back(static_cast<long>(i / 2) + 1);
    EXPECT_EQ(changed, expected);

    p.Transfer("D", "S");
    EXPECT_EQ(p.Get("00005"), 1);
    EXPECT_EQ(p.Get("00004"), 0);
    EXPECT_EQ(p.Get("30002"), 1234);
    EXPECT_EQ(p.Get("40001"), 40000);
    EXPECT_EQ(p.Get(lastHolding), 7);
    EXPECT_EQ(p.Get("40010"), 0x4845);
    EXPECT_EQ(p.Get("40012"), 0x4F00);

    p.h.files.DeleteIfExists("PUMP.STA");
    p.Transfer("U", "S");
    EXPECT_EQ(p.File("PUMP.STA"), edited);
    // The disable flags went there and back too.
    const auto back = state::DecodeStateFile(p.File("PUMP.STA"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(state::GetDiscrete(back->coilDisables, 5));
    EXPECT_TRUE(state::GetDiscrete(back->inputDisables, 3));
    EXPECT_FALSE(state::GetDiscrete(back->inputs, 3));
}

// A file made by Create carries words after its tables that the controller
// does not keep: it comes back equal in its tables.
TEST(KsimRoundTrip, ACreatedStateFileComesBackEqualInItsTables) {
    Project p({"--pace", "off", "--reset-ms", "0", "--reply-delay-ms", "0"});
    ASSERT_TRUE(p.ksim.Ready()) << p.ksim.Output();
    p.Transfer("U", "S");
    const auto shape = state::DecodeStateFile(p.File("PUMP.STA"));
    ASSERT_TRUE(shape);
    p.h.keys.Type(K::Right, K::Enter, "C", K::Enter, "P", K::Enter, K::Esc);
    p.Run(RunTabed);
    const Bytes created = p.File("PUMP.STA");
    ASSERT_GT(created.size(), Tables(created).size());
    EXPECT_EQ(state::DecodeStateFile(created)->quantities.q0, shape->quantities.q0);

    p.Transfer("D", "S");
    p.h.files.DeleteIfExists("PUMP.STA");
    p.Transfer("U", "S");
    EXPECT_EQ(Tables(p.File("PUMP.STA")), Tables(created));
}

TEST(KsimRoundTrip, ExtendedRegistersEditedInTwoFilesGoIntoTheController) {
    ScratchDir cfg;
    Project p({"--pace", "off", "--reset-ms", "0", "--reply-delay-ms", "0", "--cfg",
               ExtendedConfiguration(cfg.path)});
    ASSERT_TRUE(p.ksim.Ready()) << p.ksim.Output();
    // The transfers size the memory by words 171-172 alone: the first file
    // whole and ten registers of the second keep the line time down.
    ASSERT_GE((p.ksim.Word(0, 171) & 0xFF) * 10000 + p.ksim.Word(0, 172) - 10000, 16000);
    p.ksim.Command("word 0 171 2");
    p.ksim.Command("word 0 172 10");
    p.Transfer("U", "E");
    const Bytes uploaded = p.File("PUMP.EXT");
    ASSERT_EQ(uploaded.size(), 1001u * 20);
    // TABED needs a state table file for its edit screen.
    p.Transfer("U", "S");

    auto line = [&](const char *ref) {
        p.h.keys.Type(ref, K::Enter, "D", K::Enter, "001", K::Enter);
    };
    p.h.keys.Type(K::Enter);
    line("60000");
    p.h.keys.Type(K::Right, "00011", K::Enter, K::Down);
    line("61234");
    p.h.keys.Type(K::Right, "65535", K::Enter, K::Down);
    p.h.keys.Type(K::F7, "2", K::Enter);
    line("60005");
    p.h.keys.Type(K::Right, "00022", K::Enter, K::Esc, K::Esc);
    p.Run(RunTabed);
    const Bytes edited = p.File("PUMP.EXT");
    ASSERT_EQ(edited.size(), uploaded.size());
    std::vector<long> changed;
    for (std::size_t i = 0; i < edited.size(); i += 20)
        if (!std::equal(edited.begin() + i, edited.begin() + i + 20, uploaded.begin() + i))
            changed.push_back(static_cast<long>(i / 20) + 1);
    EXPECT_EQ(changed, (std::vector<long>{1, 124, 1001}));

    p.Transfer("D", "E");
    // KSIM names an extended register 6, the file and four digits.
    EXPECT_EQ(p.Get("610000"), 11);
    EXPECT_EQ(p.Get("611234"), 65535);
    EXPECT_EQ(p.Get("620005"), 22);
    EXPECT_EQ(p.Get("620000"), 0);

    p.h.files.DeleteIfExists("PUMP.EXT");
    p.Transfer("U", "E");
    EXPECT_EQ(p.File("PUMP.EXT"), edited);
}

} // namespace
} // namespace tabed
