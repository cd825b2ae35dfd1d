// PCXFER's diagnostic functions as a user reaches them through the menus,
// headless, with the real link and serial port talking to KSIM.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/colour_table.h"
#include "pcxfer/pcxfer.h"
#include "pcxfer/transfer_files.h"
#include "platform/errors.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "platform/test/harness.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"

namespace pcxfer::test {
namespace {

using testsupport::KsimPeer;
using testsupport::ScratchDir;

namespace K = plat::keys;

struct KsimProgram : ::testing::Test {
    ScratchDir dir;
    KsimPeer ksim{dir.path, {"--pace", "off", "--reset-ms", "0"}};
    plat::test::Harness h{dir.path};
    plat::RealPollClock clock;
    plat::LinuxSerialPort port{clock, dir.path};
    plat::Platform platform{h.screen, h.keys, h.files, h.lists, port, h.launcher};

    KsimProgram() {
        h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    }
    // Runs PCXFER on the real port until it starts the main menu.
    void Run(plat::test::Where where = plat::test::Where::Here()) {
        h.Run([&](plat::Platform &) { RunPcxfer(platform); }, plat::test::Ends::MainMenu(), where);
    }
    std::string Row(int row, int column, int width) { return h.screen.Text(row, column, width); }
};

// Memory Read shows its pair in rows 8-9; in Dual trace the pair is printed too.
TEST_F(KsimProgram, MemoryReadInDualTrace) {
    ASSERT_TRUE(ksim.Ready()) << ksim.Output();
    ASSERT_EQ(ksim.Command("word 0 200 4660").rfind("OK", 0), 0u); // 0x1234
    ksim.Command("word 0 201 65535");
    h.keys
        .Type("C", "D", K::Down, K::Down, K::Enter) // Dual Debug
        .Then([&] { EXPECT_EQ(Row(25, 40, 11), "DEBUG: DUAL"); })
        .Type("D", K::Down, K::Down, K::Down, K::Down, K::Enter) // Memory Read
        .Then([&] { EXPECT_EQ(Row(13, 7, 26), "[ESC] - Cancel   [A]ddress"); })
        .Type("200", K::Enter, "2", K::Enter)
        .Then([&] {
            // Station 1, 126, count 5, read words, 2 words, page 0, address 200.
            EXPECT_EQ(Row(8, 7, 25), "Output   017E0503020000C8");
            EXPECT_EQ(Row(9, 7, 33), "Input    017E0903020000C81234FFFF");
        })
        .Type("x", "a", "201", K::Enter, "1", K::Enter) // other keys ignored, A asks again
        .Then([&] { EXPECT_EQ(Row(9, 7, 29), "Input    017E0703010000C9FFFF"); })
        .Type(K::Esc, K::Esc, K::Esc);
    Run();
    const std::string printed = h.Printed("LPT1");
    EXPECT_NE(printed.find("Output   017E0503020000C8"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Input    017E0903020000C81234FFFF"), std::string::npos) << printed;
}

// Memory Write puts a signed value into one word; a value outside a word is
// asked for again and sends nothing.
TEST_F(KsimProgram, MemoryWriteOneWord) {
    ASSERT_TRUE(ksim.Ready()) << ksim.Output();
    ksim.Command("word 0 300 7");
    h.keys
        .Type("C", "D", K::Up, K::Enter) // Memory Write, the last line
        .Then([&] { EXPECT_EQ(Row(13, 7, 14), "[ESC] - Cancel"); })
        .Type("300", K::Enter, "40000", K::Enter)
        .Then([&] { EXPECT_EQ(ksim.Word(0, 300), 7); })
        .Type("300", K::Enter, "-2", K::Enter)
        .Then([&] { EXPECT_EQ(Row(8, 7, 23), "Output   017E0704010001"); })
        .Type(K::Esc, K::Esc, K::Esc);
    Run();
    EXPECT_EQ(ksim.Word(0, 300), 65534);
}

// Memory 1000: F1 pauses the series after a pair, Esc ends it.
TEST_F(KsimProgram, MemoryDumpPausesAndCancels) {
    ASSERT_TRUE(ksim.Ready()) << ksim.Output();
    h.keys.Type("C", "D", K::Enter, K::F1)
        .Then([&] {
            EXPECT_EQ(Row(8, 7, 25), "Output   0103000000044409");
            EXPECT_EQ(Row(9, 7, 15), "Input    010308"); // four registers back
        })
        .Type(K::Enter, K::Esc)
        .Then([&] { EXPECT_EQ(Row(10, 7, 21), "Output   010300010004"); })
        .Type(K::Enter, K::Esc, K::Esc);
    Run();
}

// The typed Login frame logs the controller in; the pair shows in the window.
TEST_F(KsimProgram, TypedLoginRequest) {
    ASSERT_TRUE(ksim.Ready()) << ksim.Output();
    h.keys
        .Type("C", "S", "1", K::Enter, "126", K::Enter, "300", K::Enter, "1", K::Enter, "25",
              K::Enter, "-1", K::Enter)
        .Then([&] {
            EXPECT_EQ(Row(13, 7, 17), "Any Key to Return");
            EXPECT_EQ(Row(10, 7, 21), "Output   017E0119A19A");
            EXPECT_EQ(Row(11, 7, 13), "Input    017E");
        })
        .Type(K::Enter, K::Esc, K::Esc);
    Run();
    EXPECT_NE(ksim.Command("state").find("login=1"), std::string::npos);
}

// Keys pressed while a transfer runs never act afterwards: an Esc typed
// during it neither answers the box's last word nor ends the program.  A
// transfer that completes says so until a key; one that does not, never.
TEST_F(KsimProgram, KeysTypedDuringATransferAreDropped) {
    ASSERT_TRUE(ksim.Ready()) << ksim.Output();
    h.files.WriteAll("PUMP.CFG", Bytes(338, 0));
    const std::string bar = " Param   Upload  Dload   Commd   Return";
    auto boxSays = [&](std::string operation, std::string text) {
        return [=, this] {
            EXPECT_EQ(Row(12, 31, 8), operation);
            EXPECT_EQ(Row(16, 20, static_cast<int>(text.size())), text);
        };
    };
    auto atTheBar = [&] {
        EXPECT_EQ(Row(1, 1, 39), bar);
        EXPECT_EQ(Row(12, 20, 10), std::string(10, ' ')); // the box is gone
    };
    h.keys
        .Type("U", K::Up, K::Enter) // Upload Environment
        .TypeAhead(K::Esc)
        .Then(boxSays("UPLOAD  ", "Upload Complete"))
        .Type(K::Enter)
        .Then(atTheBar)
        .Type("D", K::Down, K::Enter) // Download Ladder: there is no program
        .TypeAhead(K::Esc, K::Enter)
        .Then(boxSays("DOWNLOAD", "Ladder Program File Missing"))
        .Type(K::Enter)
        .Then(boxSays("DOWNLOAD", "Download Aborted..."))
        .Type(K::Enter)
        .Then(atTheBar)
        .Type("D", K::Up, K::Enter) // Download Config: too short to send
        .TypeAhead(K::Esc)
        .Then(boxSays("DOWNLOAD", "Illegal Config File"))
        .Type(K::Enter)
        .Then(atTheBar)
        .Type(K::Esc);
    Run();
    EXPECT_TRUE(h.files.Exists("PUMP.EVN"));
}

// An upload into a file the user made read-only says so on the message row
// and keeps the file and its mode; PCXFER stays at its bar.
TEST_F(KsimProgram, AnUploadIntoAReadOnlyFileSaysSo) {
    ASSERT_TRUE(ksim.Ready()) << ksim.Output();
    const Bytes old{1, 2, 3, 4};
    h.files.WriteAll("PUMP.CFG", old);
    const std::string path = h.files.Root() + "/PUMP.CFG";
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    h.keys
        .Type("U", K::Down, K::Down, K::Down, K::Down, K::Down, K::Enter) // Upload Config
        .TypeAhead(K::Esc)
        .Then([&] {
            EXPECT_EQ(Row(2, 5, 27), "File is read-only: PUMP.CFG");
            EXPECT_EQ(Row(12, 20, 10), std::string(10, ' ')); // the box is gone
        })
        .Type(K::Enter)
        .Then([&] {
            EXPECT_EQ(Row(2, 5, 27), std::string(27, ' '));
            EXPECT_EQ(Row(1, 1, 39), " Param   Upload  Dload   Commd   Return");
        })
        .Type(K::Esc);
    Run();
    EXPECT_EQ(h.files.ReadAll("PUMP.CFG"), old);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

} // namespace
} // namespace pcxfer::test
