// PCXFER's screens and commands, headless: a scripted keyboard, the memory
// screen and a serial port that answers like a controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/colour_table.h"
#include "link/frame.h"
#include "link/settings.h"
#include "pcxfer/pcxfer.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"
#include "platform/text.h"

namespace pcxfer::test {
namespace {

using namespace plat::literals;
namespace K = plat::keys;
using plat::test::Ends;

// Fixture for the scripted runs: a test queues keys and checks, then calls Run, which plays them
// against RunPcxfer. The harness serial port hands each request to the responder set below, and
// the frames sent stay in h.serial.frames for checks afterwards.
struct ProgramFixture : ::testing::Test {
    plat::test::Harness h;
    // The responder reads these two words when a request arrives, so a test may change them at any
    // time before Run.
    uint16_t status101 = 0x0140, status105 = 0x8000;

    ProgramFixture() {
        h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        // Every request gets its header back; the status read gets words 101-105.
        h.serial.respond = [this](std::span<const uint8_t> frame) {
            // The last two bytes of a frame are its check bytes. They are dropped here because
            // BuildFrame adds fresh ones to the reply.
            std::vector<uint8_t> reply(frame.begin(), frame.end() - 2);
            // Byte 1 is 126 and byte 3 is the sub-function, where 3 reads words. The length test
            // comes first so that short frames such as Login, four bytes here, are not read past
            // what they need and are simply echoed.
            if (reply.size() >= 8 && reply[1] == 126 && reply[3] == 3) {
                reply.resize(8);
                const uint16_t w[5] = {status101, 0, 0, 0, status105};
                for (uint16_t v : w) {
                    // Words travel high byte first: 0x0140 goes out as 01 40.
                    reply.push_back(static_cast<uint8_t>(v >> 8));
                    reply.push_back(static_cast<uint8_t>(v & 0xFF));
                }
            }
            return plclink::BuildFrame(reply);
        };
    }
    // Gives the sent frames without their two check bytes, so 01 7E 01 19 A1 9A is compared as {1,
    // 126, 1, 25}.
    std::vector<std::vector<uint8_t>> Requests() const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto &f : h.serial.frames)
            out.emplace_back(f.begin(), f.end() - 2);
        return out;
    }
};

// VKT7.CFG starts with two lines only. By the time the program ends it has been filled up to 13,
// with names derived from the project, while settings without a default stay as empty lines.
TEST_F(ProgramFixture, StartsCompletingTheSettingsAndEndsOnEsc) {
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(3, 26, 27), "╡ Upload/Download Program ╞"_cp);
        EXPECT_EQ(h.screen.Text(1, 1, 39), " Param   Upload  Dload   Commd   Return");
        EXPECT_EQ(h.screen.Text(25, 2, 12), "  File: PUMP");
        EXPECT_EQ(h.screen.Text(5, 80, 1), "V");
    });
    h.keys.Type(K::Esc);
    h.Run(RunPcxfer, Ends::MainMenu());
    const auto lines = h.files.ReadLines("VKT7.CFG");
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[2], "PUMP.MNE");
    EXPECT_EQ(lines[4], "");  // list device
    EXPECT_EQ(lines[11], ""); // serial settings
}

TEST_F(ProgramFixture, RightWrapsFromReturnToParam) {
    // The bar has five entries, so the fifth Right lands on Param again, and Enter opens its form.
    h.keys.Type(K::Right, K::Right, K::Right, K::Right, K::Right, K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(8, 32, 16), "Comm. Parameters"); })
        .Type(K::Esc, K::Esc);
    h.Run(RunPcxfer, Ends::MainMenu());
}

// Left and Right in an open pull-down go to the neighbouring pull-down of the
// same bar, wrapping: Upload and Dload; Log, Exec, Clear and Debug.
TEST_F(ProgramFixture, PullDownsWrapWithinTheirBar) {
    auto shows = [&](int row, int column, const std::string &text) {
        // The returned check runs later, inside Run, when the string passed in is gone. It
        // therefore copies row, column and text instead of referring to them.
        return [=, this] {
            EXPECT_EQ(h.screen.Text(row, column, static_cast<int>(text.size())), text) << text;
        };
    };
    // Line 1 of a pull-down is in row 4, two columns right of the box edge.
    h.keys.Type("U")
        .Then(shows(4, 12, "Complete"))
        .Type(K::Right)
        .Then(shows(4, 20, "Complete"))
        .Type(K::Right)
        .Then(shows(10, 12, "Environment"))
        .Type(K::Left)
        .Then(shows(4, 20, "Complete"))
        .Type(K::Esc, "C", "L")
        .Then(shows(5, 4, "Logout"))
        .Type(K::Left)
        .Then(shows(10, 28, "Memory Write"))
        .Type(K::Right)
        .Then(shows(5, 4, "Logout"))
        .Type(K::Right, K::Right)
        .Then(shows(5, 20, "Ascii"))
        .Type(K::Esc, K::Esc, K::Esc);
    h.Run(RunPcxfer, Ends::MainMenu());
}

TEST_F(ProgramFixture, CommandsLoggedOutSendNothingButTheStatusRead) {
    // Stop, Start, Clear Logic, Clear Ascii; each shows the status.
    h.keys.Type("C", "E", K::Down, K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(20, 14, 13), "NOT LOGGED IN"); })
        .Type(K::Enter, "E", K::Enter, K::Enter, "C", K::Enter, K::Enter, "C", K::Down, K::Enter,
              K::Enter, K::Esc, K::Esc);
    h.Run(RunPcxfer, Ends::MainMenu());
    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 4u);
    // Each of the four commands sends one request and goes no further: station 1, 126, five bytes
    // to follow, sub-function 3, five words, page 0, address 101.
    for (const auto &r : sent)
        EXPECT_EQ(r, (std::vector<uint8_t>{1, 126, 5, 3, 5, 0, 0, 101}));
}

TEST_F(ProgramFixture, StatusTextsFollowTheBits) {
    // Bits 13 and 2 are set and bit 15 is clear, in place of the fixture's 0x8000. The expected
    // texts below that differ from OK depend on this value together with word 101.
    status105 = 0x2004;
    h.keys.Type("C", "L", K::Enter)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(6, 37, 6), "Status");
            EXPECT_EQ(h.screen.Text(14, 41, 19), "Dim-Awareness Stage");
            EXPECT_EQ(h.screen.Text(8, 61, 5), "  BAD"); // logic checksum
            for (int row : {9, 11, 12})
                EXPECT_EQ(h.screen.Text(row, 61, 5), "   OK") << row;
            for (int row : {12, 13, 14, 15, 17})
                EXPECT_EQ(h.screen.Text(row, 31, 5), "   OK") << row;
            EXPECT_EQ(h.screen.Text(18, 31, 5), "  RUN"); // port command, bit 15 clear
            EXPECT_EQ(h.screen.Text(9, 31, 5), " STOP");
            // Word 101 keeps the fixture's 0x0140, which has bit 8 set.
            EXPECT_EQ(h.screen.Text(8, 31, 5), "   16"); // bit 8 of word 101
            EXPECT_EQ(h.screen.Text(10, 31, 5), "   ON");
            EXPECT_EQ(h.screen.Text(15, 41, 10), "          ");
            EXPECT_NE(h.screen.Text(20, 14, 13), "NOT LOGGED IN");
        })
        .Type(K::Enter, K::Esc, K::Esc);
    h.Run(RunPcxfer, Ends::MainMenu());
    // Login, sub-function 25, has to be the first request; the status shown above is read after
    // it.
    EXPECT_EQ(Requests().front(), (std::vector<uint8_t>{1, 126, 1, 25}));
}

TEST_F(ProgramFixture, TypedRequestSendsTheLoginFrame) {
    h.keys
        .Type("C", "S", "1", K::Enter, "126", K::Enter, "1", K::Enter, "25", K::Enter, "-1",
              K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(13, 7, 17), "Any Key to Return"); })
        .Type(K::Enter, K::Esc, K::Esc);
    h.Run(RunPcxfer, Ends::MainMenu());
    ASSERT_EQ(h.serial.frames.size(), 1u);
    // The whole frame is compared here, check bytes A1 9A included. The typed 1, 126, 1 and 25 are
    // its first four bytes; the -1 only ends the list and is not sent.
    EXPECT_EQ(h.serial.frames[0], (std::vector<uint8_t>{0x01, 0x7E, 0x01, 0x19, 0xA1, 0x9A}));
}

// The form accepts a stop bit count that the settings parser does not. Enter on the form saves the
// line as typed, and parsing that same line yields the default settings instead of an error.
TEST_F(ProgramFixture, StopBitsThreeAreWrittenAndRefusedAtTheNextStart) {
    h.keys.Type(K::Enter, K::Down, K::Down, K::Down, K::Down, "3", K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(14, 27, 25), "Stop Bits:              3"); })
        .Type(K::Enter, K::Esc);
    h.Run(RunPcxfer, Ends::MainMenu());
    const std::string line = h.files.ReadLines("VKT7.CFG")[11];
    EXPECT_EQ(line, "COM1:9600,E,8,3,cs,ds,cd");
    EXPECT_EQ(plclink::ParseSettings(line).text, plclink::kDefaultSettings);
}

// Esc leaves the form without writing the file, but the address entered stays in force for the
// session: the Login that follows goes to station 2 while the settings line remains empty.
TEST_F(ProgramFixture, StationAddressKeptAfterEscButNotSaved) {
    h.keys.Type(K::Enter, K::Down, K::Down, "2", K::Enter, K::Esc, "C", "L", K::Enter, K::Enter,
                K::Esc, K::Esc);
    h.Run(RunPcxfer, Ends::MainMenu());
    ASSERT_FALSE(h.serial.frames.empty());
    EXPECT_EQ(h.serial.frames.front()[0], 2);
    EXPECT_EQ(h.files.ReadLines("VKT7.CFG")[11], "");
}

TEST_F(ProgramFixture, MemoryDumpFromStationOneWithItsTrace) {
    // Pc address 2; the dump still asks station 1.  Esc after the first frame.
    h.keys.Type(K::Enter, K::Down, K::Down, "2", K::Enter, K::Esc, "C", "D", K::Enter, K::Esc)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(13, 7, 29), "[ESC] - Cancel   [F1] - Pause");
            EXPECT_EQ(h.screen.Text(8, 7, 21), "Output   010300000004");
            EXPECT_EQ(h.screen.Text(9, 7, 9), "Input    ");
        })
        .Type(K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(25, 40, 11), "           "); }) // trace off again
        .Type(K::Esc, K::Esc);
    h.Run(RunPcxfer, Ends::MainMenu());
    const auto sent = Requests();
    // Esc is already waiting when the dump starts, so the series ends after a single request.
    ASSERT_EQ(sent.size(), 1u);
    // Station 1, function 3, start address 0, four registers.
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{1, 3, 0, 0, 0, 4}));
}

// A project name in VKT7.CFG that cannot be used refuses every transfer
// before it starts: the message row says why and names the file, nothing
// goes to the controller, no file is written anywhere, and PCXFER stays.
TEST(PcxferNames, ATransferOfAFileNamedBadlyIsRefusedAtEveryItem) {
    // The two names with wildcards are eight characters long, so only their characters can be at
    // fault, while TOOLONGNAME has valid characters and fails on its length of 11.
    // SUB\..\..\KXFER28 goes down one directory and up two, ending one above the project.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"bad*na?e", "Invalid File Name"},
        {"my*proj?", "Invalid File Name"},
        {"TOOLONGNAME", "Invalid File Name"},
        {"..\\KXFER28", "Outside Project Directory"},
        {"SUB\\..\\..\\KXFER28", "Outside Project Directory"},
        {"\\KXFER28", "Outside Project Directory"},
        {"C:\\..\\KXFER28", "Outside Project Directory"},
    };
    for (const auto &named : bad) {
        // Named references, not structured bindings: the lambdas below capture them.
        const std::string &base = named.first;
        const std::string &fault = named.second;
        // A new harness for each name, so that the port records and the file list checked at the
        // end belong to this name alone.
        plat::test::Harness h;
        h.files.WriteLines("VKT7.CFG", {base, "LIB"});
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        // The seven Upload items, then the six Dload items.
        for (const auto &bar : {std::pair{"U", 7}, std::pair{"D", 6}}) {
            const char *menu = bar.first;
            for (int item = 0; item < bar.second; ++item) {
                h.keys.Type(menu);
                for (int i = 0; i < item; ++i)
                    h.keys.Type(K::Down);
                // All 13 items are queued first and played in one Run. The check runs after these
                // loops have moved on, so menu and item are copied, while base and fault live
                // until the end of the outer pass and can be referred to.
                h.keys.Type(K::Enter).Then([&, menu, item] {
                    const std::string at = base + " " + menu + std::to_string(item + 1);
                    // The message field is 24 columns wide. The faults are 17 and 25 characters
                    // long, so Fit has to bring both to that width before they are compared.
                    EXPECT_EQ(h.screen.Text(2, 5, 24), plat::Fit(fault, 24)) << at;
                    EXPECT_EQ(h.screen.Text(2, 45, static_cast<int>(base.size())), base) << at;
                    EXPECT_EQ(h.screen.Text(12, 20, 10), std::string(10, ' ')) << at; // no box
                });
                // A key clears the message row and returns to the bar, which the next item's menu
                // letter relies on.
                h.keys.Type(K::Enter).Then(
                    [&] { EXPECT_EQ(h.screen.Text(2, 5, 64), std::string(64, ' ')) << base; });
            }
        }
        h.keys.Type(K::Esc);
        h.Run(RunPcxfer, Ends::MainMenu());
        // The port is not even opened: the name is refused before the link is set up.
        EXPECT_TRUE(h.serial.opens.empty()) << base;
        EXPECT_TRUE(h.serial.frames.empty()) << base;
        std::vector<std::string> names = h.files.FileNames();
        // Sorted so that the comparison does not depend on the order in which the directory is
        // listed.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"VKT7.CFG", "VKT7.INI"})) << base;
        // Looks in the parent of the scratch directory, where a name with one step up would have
        // put its file.
        for (const char *outside : {"/KXFER28.EVN", "/KXFER28.CFG", "/KXFER28"})
            EXPECT_FALSE(std::filesystem::exists(h.dir + "/.." + outside)) << base;
    }
}

} // namespace
} // namespace pcxfer::test
