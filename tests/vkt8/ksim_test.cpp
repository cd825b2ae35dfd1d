// VKT8 headless with the real link and serial port talking to KSIM: forcing
// and writing from the reference editor, and a message written and read
// back, each checked in KSIM's own memory.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "common/colour_table.h"
#include "ksim/model.h"
#include "online_controller.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "platform/test/harness.h"
#include "tests/support/fast_line_port.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"
#include "vkt8/vkt8.h"

namespace {

namespace K = plat::keys;
using testsupport::KsimPeer;
using testsupport::ScratchDir;

std::string WriteConfiguration(const std::string &dir) {
    std::vector<uint16_t> table =
        ksim::BuildK12Configuration({.messages = 10, .messageWords = 200, .extendedRow = 2});
    std::ofstream cfg(dir + "/PLANT.CFG", std::ios::binary);
    for (uint16_t w : table)
        cfg.put(static_cast<char>(w >> 8)), cfg.put(static_cast<char>(w & 0xFF));
    return dir + "/PLANT.CFG";
}

struct KsimVkt8 : ::testing::Test {
    ScratchDir dir;
    KsimPeer ksim{dir.path,
                  {"--pace", "off", "--reset-ms", "0", "--cfg", WriteConfiguration(dir.path)}};
    plat::test::Harness h{dir.path};
    plat::RealPollClock clock;
    plat::LinuxSerialPort real{clock, dir.path};
    testsupport::FastLinePort port{real};
    plat::Platform platform{h.screen, h.keys, h.files, h.lists, port, h.launcher};

    KsimVkt8() {
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        h.keys.Type(K::Enter, " ", "e", K::Enter); // log in, the editor menu
    }
    // Runs VKT8 until the script is out and the idle passes have run.
    void Run(plat::test::Where where = plat::test::Where::Here()) {
        h.Run([&](plat::Platform &) { vkt8::RunVkt8(platform); }, plat::test::Ends::Waiting(),
              where);
    }
    std::string Row(int row) { return h.screen.Text(row, 1, 80); }
};

TEST_F(KsimVkt8, ForceADiscreteAndWriteARegister) {
    ASSERT_TRUE(ksim.Ready()) << ksim.Output();
    h.keys.Type("t", K::Enter);                                              // Tabed
    h.keys.Type("r", K::Enter, "5", K::Enter, K::Right, "1", "d", K::Enter); // coil 5 on, disabled
    h.keys.Type(K::Left, K::Down, "r", K::Enter, "40001", K::Enter, K::Right, "65535", K::Enter);
    h.keys.maxIdlePolls = 20;
    Run();
    EXPECT_EQ(ksim.Command("get 00005"), "OK 1\n");
    EXPECT_EQ(ksim.Command("get 40001"), "OK 65535\n");
    // Coil 5 is bit 0x0800 of the first word of the disable table (word 56),
    // which lies in page 15.
    const long disables = ksim.Word(0, 56);
    ASSERT_GE(disables, 0x8000);
    EXPECT_EQ(ksim.Word(15, static_cast<int>(disables & 0x7FFF)) & 0x0800, 0x0800);
    const std::string trace = ksim.Command("trace 1000");
    EXPECT_NE(trace.find("RX 01100000000102FFFF"), std::string::npos) << trace;
    EXPECT_NE(trace.find("RX 010D041C000005"), std::string::npos) << trace; // disable
    EXPECT_NE(trace.find("RX 010D041F000005"), std::string::npos) << trace; // force on
    // The refresh shows what KSIM holds.
    EXPECT_EQ(Row(7).substr(0, 15), "S  :00005\xB3ON  D");
    EXPECT_EQ(Row(8).substr(0, 15), "D  :40001\xB3"
                                    "65535");
}

// 16k of extended memory: file 2 ends at record 6382, which takes a write and
// reads back.
TEST_F(KsimVkt8, WriteTheLastExtendedRegister) {
    ASSERT_TRUE(ksim.Ready()) << ksim.Output();
    h.keys.Type("t", K::Enter, "r", K::Enter, "66382", K::Enter, "f", K::Enter, "3", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(vkt8::test::Row2(h.screen), "BAD FILE"); });
    h.keys.Type(K::Enter, "f", K::Enter, "2", K::Enter, K::Right, "123", K::Enter);
    h.keys.maxIdlePolls = 20;
    Run();
    EXPECT_NE(ksim.Command("trace 400").find("RX 01150906000218EE0001007B"), std::string::npos)
        << ksim.Command("trace 400");
    EXPECT_EQ(Row(7).substr(0, 15), "D02:66382\xB3"
                                    "00123");
}

TEST_F(KsimVkt8, WriteAMessageAndReadItBack) {
    ASSERT_TRUE(ksim.Ready()) << ksim.Output();
    h.keys.Type("a", K::Enter);                               // Asced
    h.keys.Type("e", K::Enter, "'PUMP ',I4,/,", K::Enter);    // Edmsg
    h.keys.Type("w", K::Enter, "3", K::Enter, "c", K::Enter); // Wrmsg 3, Clear
    h.keys.Then([&] { EXPECT_EQ(Row(7).substr(0, 5), "     "); });
    h.keys.Type("r", K::Enter, "3", K::Enter); // Rdmsg 3
    h.keys.Then([&] {
        EXPECT_EQ(Row(7).substr(0, 16), "'PUMP ',I4,/,   ");
        EXPECT_EQ(h.screen.Text(25, 10, 15), "  MESSAGE    3 ");
    });
    Run();
    EXPECT_NE(
        ksim.Command("dump messages")
            .find("MESSAGE 3 OFFSET 0 LENGTH 9: 8009 0003 0001 0205 5055 4D50 2000 0B00 0602"),
        std::string::npos)
        << ksim.Command("dump messages");
}

// A rung on a running KSIM takes the power colour once its input is forced on
// from the reference editor, and loses it again when the input is forced off.
// A queued force goes out while the reference editor waits for keys, so each
// step is a session of its own that ends there or on the network.
TEST_F(KsimVkt8, PowerFlowFollowsTheInput) {
    ASSERT_TRUE(ksim.Ready()) << ksim.Output();
    h.keys.Type("n", K::Enter, K::Enter, "l", K::Enter, K::Enter); // Newnet, Ledit, Relay
    h.keys.Type(K::Enter, "10001", K::Enter);                      // the contact
    for (int column = 2; column <= 10; ++column)                   // shorts
        h.keys.Type(K::Tab, K::Tab, K::Tab, K::Tab, K::Enter, K::Esc, K::Enter);
    h.keys.Type(K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Enter, "00001", K::Enter); // the coil
    h.keys.Type(K::Esc, K::Esc, K::Esc, "s", "s", K::Enter, K::Enter, " ");           // Start
    Run();
    const uint8_t powered = 28, unpowered = 23;
    // One more session from the log-in; its screen when the keys are out.
    auto session = [&](const std::vector<std::string> &keys) {
        auto next = std::make_unique<plat::test::Harness>(dir.path);
        plat::Platform p{next->screen, next->keys, next->files, next->lists, port, next->launcher};
        next->keys.Type(K::Enter, " ", "e", K::Enter);
        for (const std::string &k : keys) {
            if (k == "Right")
                next->keys.Type(K::Right);
            else if (k == "Enter")
                next->keys.Type(K::Enter);
            else
                next->keys.Type(k);
        }
        next->keys.maxIdlePolls = 30;
        next->Run([&](plat::Platform &) { vkt8::RunVkt8(p); }, plat::test::Ends::Waiting());
        return next;
    };
    const std::vector<std::string> network = {"r", "Enter", "1", "Enter"};
    session({"t", "Enter", "r", "Enter", "10001", "Enter", "Right", "1", "Enter"});
    auto on = session(network);
    EXPECT_EQ(on->screen.At(4, 1).attr, powered);  // the rail
    EXPECT_EQ(on->screen.At(4, 8).attr, powered);  // after the contact
    EXPECT_EQ(on->screen.At(4, 71).attr, powered); // into the coil's column
    EXPECT_EQ(ksim.Command("get 00001"), "OK 1\n");
    session({"t", "Enter", "r", "Enter", "10001", "Enter", "Right", "0", "Enter"});
    auto off = session(network);
    EXPECT_EQ(off->screen.At(4, 1).attr, powered);
    EXPECT_EQ(off->screen.At(4, 8).attr, unpowered);
    EXPECT_EQ(off->screen.At(4, 71).attr, unpowered);
    EXPECT_EQ(ksim.Command("get 00001"), "OK 0\n");
}

} // namespace
