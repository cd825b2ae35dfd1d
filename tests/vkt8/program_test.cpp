// VKT8 headless: start-up, log-in, the controller commands, the status
// screen, the port menu, the mnemonic file and the exit box, against a
// scripted controller.
#include <gtest/gtest.h>

#include "common/colour_table.h"
#include "mnemonic/mnemonic_io.h"
#include "online_controller.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"
#include "vkt8/vkt8.h"

namespace {

using namespace plat::literals;
namespace K = plat::keys;
using plat::test::Ends;
using vkt8::test::Bytes;

// The third byte counts those after it: 3, n, 0 and the two address bytes make 5. The address goes
// high byte first, unlike the check value, so Read(4, 53) is 1 13 5 3 4 0 0 53.
Bytes Read(int n, int address) {
    return {1,
            13,
            5,
            3,
            static_cast<uint8_t>(n),
            0,
            static_cast<uint8_t>(address >> 8),
            static_cast<uint8_t>(address & 0xFF)};
}

// The order is part of the test: the log-in test compares the whole list, and the failure cases
// pick a step by its index here. No two entries are equal, so a request's bytes identify one step
// of the log-in.
const std::vector<Bytes> kLoginRequests = {
    {1, 126, 1, 25}, {1, 126, 1, 54}, Read(4, 53),  Read(4, 58),  Read(2, 62),
    Read(2, 64),     Read(1, 98),     Read(1, 101), Read(1, 75),  Read(2, 78),
    Read(2, 145),    Read(2, 74),     Read(1, 106), Read(2, 171),
};
// Sent each time the status screen is drawn: after the log-in reads, and again after a start once
// its polls are done. Word 101 is read in both lists, so a fault matched on that read would hit
// both.
const std::vector<Bytes> kStatusRequests = {Read(1, 107), Read(1, 0xF0), Read(1, 158), Read(1, 159),
                                            Read(1, 96),  Read(1, 101),  Read(1, 105)};

// Takes the first list by value, so appending leaves the shared request constants as they are.
std::vector<Bytes> Join(std::vector<Bytes> a, const std::vector<Bytes> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Vkt8Program : public ::testing::Test {
protected:
    // The files have to be there before Run starts the program. A test that needs another port
    // writes the configuration again or deletes a file before its own Run.
    void SetUp() override {
        vkt8::test::WriteColours(h);
        WriteConfig("COM1:9600,E,8,1");
    }
    void WriteConfig(const std::string &line12, const std::string &line3 = "PUMP.MNE") {
        // Lines are told apart by position alone, so none may be added or dropped: the port
        // settings have to stay the twelfth of thirteen.
        std::vector<std::string> cfg = {
            "PUMP",     "LIB",      line3,      "PUMP.NDX", "LPT1:", "PUMP.ASC", "PUMP.CFG",
            "PUMP.EXT", "PUMP.STA", "PUMP.XRF", "PUMP.XRD", line12,  "PUMP.EVN"};
        h.files.WriteLines("VKT7.CFG", cfg);
    }
    std::string Row(int row) { return h.screen.Text(row, 1, 80); }
    std::string Row2() { return vkt8::test::Row2(h.screen); }
    // Expects row 2 to show the text, then acknowledges it.
    void ExpectMessage(std::string text) {
        // This only queues the check and the key; both happen later, inside Run. The text is
        // therefore captured by copy, since the parameter is gone by then.
        h.keys
            .Then([this, text] {
                // The first check includes the text's trailing blanks. The second compares the
                // trimmed row, so anything left over to the right of the message fails. "NOT
                // LOGGED IN " is checked over 14 columns, then as 13 characters.
                EXPECT_EQ(h.screen.Text(2, 1, static_cast<int>(text.size())), text);
                EXPECT_EQ(Row2(), text.substr(0, text.find_last_not_of(' ') + 1));
            })
            .Type(K::Enter);
    }
    // Quit, Exit to DOS.
    void Quit() { h.keys.Type(K::Esc, K::Enter); }
    // Run plays the script queued so far, so this comes after the last key and checkpoint.
    // Expectations on the final state follow it.
    void ExpectEndedToOs(plat::test::Where where = plat::test::Where::Here()) {
        h.Run(vkt8::RunVkt8, Ends::ToOs(), where);
    }

    // The harness has to be declared before the controller, which is constructed on its serial
    // port.
    plat::test::Harness h;
    vkt8::test::OnlineController plc{h.serial};
};

TEST_F(Vkt8Program, StartsOnTheEmptyEditorScreen) {
    h.keys.Then([&] {
        EXPECT_EQ(Row(1).substr(0, 68),
                  "Login  Logout Editer  Stop  Start  Clear  Status Ports  Mnfile Quit ");
        // The literal is converted to the screen's code page, where a box character is one byte,
        // so the 17 columns match 17 characters.
        EXPECT_EQ(h.screen.Text(3, 30, 17), "╡ Ladder Editor ╞"_cp);
        EXPECT_EQ(h.screen.Text(3, 1, 1), "╔"_cp);
        EXPECT_EQ(h.screen.Text(4, 1, 1), "├"_cp);
        EXPECT_EQ(h.screen.Text(5, 1, 1), "│"_cp);
        EXPECT_EQ(h.screen.Text(22, 1, 1), "├"_cp);
        EXPECT_EQ(h.screen.Text(24, 1, 1), "│"_cp);
        EXPECT_EQ(h.screen.Text(5, 80, 1), "║"_cp);
        EXPECT_EQ(h.screen.Text(6, 80, 1), "V");
        EXPECT_EQ(h.screen.Text(23, 80, 1), "E");
        EXPECT_EQ(h.screen.Text(25, 2, 41), " NETWORK     0  NODE COUNT  0  SEGMENT  0");
        EXPECT_EQ(Row2(), "");
    });
    Quit();
    ExpectEndedToOs();
    // Starting and quitting without a log-in puts nothing on the line.
    EXPECT_TRUE(plc.requests.empty());
}

TEST_F(Vkt8Program, MissingColourFileEndsTheModule) {
    // SetUp has already written this file. The configuration stays, so the colour file alone is
    // missing.
    h.files.DeleteIfExists("VKT7.INI");
    h.keys.Then([&] { EXPECT_EQ(Row2(), "COLOR CONFIGURATION FILE MISSING: VKT7.INI"); })
        .Type("x", K::Enter);
    ExpectEndedToOs();
}

TEST_F(Vkt8Program, LoginReadsTheControllerAndShowsItsStatus) {
    // Replaces the settings from SetUp with a different port, speed and parity, so that values
    // left at COM1, 9600 and even would show.
    WriteConfig("COM2:1200,O,8,1");
    h.keys.Type(K::Enter); // Login
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(2, 30, 24), "VKT-8 ONLINE PROGRAMMING");
        EXPECT_EQ(h.screen.Text(4, 20, 41), "LADDER NODES=       2048   USED=       16");
        EXPECT_EQ(h.screen.Text(5, 20, 41), "MESSAGE POINTERS=     64   HIGHEST=     3");
        EXPECT_EQ(h.screen.Text(6, 20, 41), "MESSAGE WORDS=       512   HIGHEST=    16");
        EXPECT_EQ(h.screen.Text(8, 20, 15), "0XXXX=      256");
        EXPECT_EQ(h.screen.Text(10, 20, 15), "3XXXX=       16");
        EXPECT_EQ(h.screen.Text(11, 20, 15), "4XXXX=     1024");
        EXPECT_EQ(h.screen.Text(12, 20, 15), "6XXXX=        0");
        EXPECT_EQ(h.screen.Text(14, 20, 13), "SEGMENTS=   4");
        EXPECT_EQ(h.screen.Text(15, 20, 16), "DX FUNCTIONS=  0");
        EXPECT_EQ(h.screen.Text(16, 20, 15), "MNEMONIC FILE= ");
        EXPECT_EQ(h.screen.Text(17, 20, 14), "SKIP FUNC  YES");
        EXPECT_EQ(h.screen.Text(8, 47, 18), "CONTROLLER STOPPED");
        EXPECT_EQ(h.screen.Text(9, 47, 10), "16 BIT CPU");
        EXPECT_EQ(h.screen.Text(10, 47, 15), "MEM PROTECT ON ");
        EXPECT_EQ(h.screen.Text(11, 47, 11), "BATTERY OK ");
        EXPECT_EQ(h.screen.Text(12, 47, 12), "NO PORT STOP");
        EXPECT_EQ(h.screen.Text(19, 27, 25), "ERROR CONDITIONS (IF ANY)");
        EXPECT_EQ(h.screen.Text(1, 10, 1), "╔"_cp);
        EXPECT_EQ(h.screen.Text(25, 70, 1), "╝"_cp);
        // Comparing the full list also catches a repeated, extra or reordered request, not just a
        // missing one.
        EXPECT_EQ(plc.requests, Join(kLoginRequests, kStatusRequests));
        // The port is opened as e,7,1 although the configuration says O,8,1; the speed is taken
        // from the configuration, and the real format follows through the register write below.
        EXPECT_EQ(h.serial.opens, std::vector<std::string>{"COM2:1200,e,7,1,cs,ds,cd"});
        // 0x2FB is the line control register of COM2. 11 is 8 + 3: parity on with the even bit
        // clear, so odd, 8 data bits and one stop bit, which is the O,8,1 configured.
        EXPECT_EQ(h.serial.portOuts, (std::vector<std::pair<uint16_t, uint8_t>>{{0x2FB, 11}}));
    });
    h.keys.Type(" "); // leaves the status screen
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(3, 30, 17), "╡ Ladder Editor ╞"_cp); });
    // The highlight is still on Login after the status screen, so Enter alone asks for it a second
    // time.
    h.keys.Type(K::Enter);
    ExpectMessage("LOGIN ALREADY ACTIVATED");
    Quit();
    ExpectEndedToOs();
}

// Every failed step of the log-in logs out again: Status then sends nothing.
TEST_F(Vkt8Program, FailedLoginStaysLoggedOut) {
    struct Case {
        const char *what;
        // An index into kLoginRequests, not a count of requests sent.
        size_t failing;
        Bytes reply; // empty: silence
        std::string message;
    };
    // 254 and 141 are 126 and 13 with the top bit set, which marks a refusal. Dim awareness is
    // told by the fifth byte, which the short reply lacks. The short read announces 13 bytes, 5
    // echoed and 8 for four words, but carries only 7, enough for one word.
    const Case cases[] = {
        {"no reply to the log-in", 0, {}, "COMMUNICATION ERROR"},
        {"log-in refused", 0, {1, 254, 1}, "COMMUNICATION ERROR"},
        {"a reply from another station", 0, {2, 126, 1, 25}, "COMMUNICATION ERROR"},
        {"dim awareness", 1, {1, 126, 1, 54, 1}, "CONTROLLER IN DIM AWARENESS"},
        {"a short dim-awareness reply", 1, {1, 126, 1}, "COMMUNICATION ERROR"},
        {"a refused read of the tables", 4, {1, 141, 7}, "COMMUNICATION ERROR"},
        {"a short read", 2, {1, 13, 13, 3, 4, 0, 0, 53, 1, 0}, "COMMUNICATION ERROR"},
        {"no reply to the last read", 13, {}, "COMMUNICATION ERROR"},
    };
    // Each case runs the program to its end, so it needs a harness and controller of its own; the
    // fixture's pair stays idle.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        plat::test::Harness h2;
        vkt8::test::WriteColours(h2);
        vkt8::test::OnlineController plc2{h2.serial};
        // Asked again, the request fails again.
        plc2.fault = [&](size_t, const Bytes &r) -> std::optional<Bytes> {
            // Matched by content because a retry has the same bytes but a higher index; matching
            // the index would let the second attempt through.
            if (r == kLoginRequests[c.failing]) return c.reply;
            return std::nullopt;
        };
        h2.keys.Type(K::Enter).Then(
            [&] { EXPECT_EQ(h2.screen.Text(2, 1, 30).substr(0, c.message.size()), c.message); });
        size_t sent = 0;
        // Counted after the message is acknowledged, so that retries and whatever the failed
        // log-in still sends fall before the mark.
        h2.keys.Type(K::Enter).Then([&] { sent = plc2.requests.size(); });
        // From Login, S steps to Stop, Start and then Status.
        h2.keys.Type("SSS", K::Enter); // Status
        h2.keys.Then([&] {
            EXPECT_EQ(h2.screen.Text(2, 1, 15), "NOT LOGGED IN  ");
            EXPECT_EQ(plc2.requests.size(), sent);
            EXPECT_FALSE(h2.serial.open);
        });
        h2.keys.Type(K::Enter, K::Esc, K::Enter);
        h2.Run(vkt8::RunVkt8, Ends::ToOs());
        // A script that was not used up would mean that checkpoints, and the expectations in them,
        // had been skipped.
        EXPECT_EQ(h2.keys.Pending(), 0u);
    }
}

TEST_F(Vkt8Program, SerialPortErrorEndsTheModule) {
    // The open itself fails, so the program gives two messages and ends without the exit box,
    // having sent nothing.
    h.serial.openError = 2;
    h.keys.Type(K::Enter);
    ExpectMessage("SERIAL PORT ERROR");
    ExpectMessage(" PROGRAM MUST BE RESTARTED");
    ExpectEndedToOs();
    EXPECT_TRUE(plc.requests.empty());
}

TEST_F(Vkt8Program, StopStartAndClearCheckTheStateFirst) {
    h.keys.Type("S"); // Stop, logged out
    h.keys.Type(K::Enter);
    ExpectMessage("NOT LOGGED IN ");
    h.keys.Type("L", K::Enter, " "); // Login and its status: stopped
    size_t sent = 0;
    h.keys.Then([&] { sent = plc.requests.size(); });
    // The refusal rests on the state read at log-in: the count of requests does not move.
    h.keys.Type("S", K::Enter);
    ExpectMessage("CONTROLLER NOT RUNNING");
    h.keys.Then([&] { EXPECT_EQ(plc.requests.size(), sent); });
    // Start: the box, then the command with its polls, then the status.
    plc.busyPolls = 2;
    // busyPolls above is set while the script is being built, not when this key is reached, so it
    // holds from the start of the run. S moves the highlight from Stop to Start.
    h.keys.Type("S", K::Enter);
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(12, 32, 16), "START CONTROLLER");
        EXPECT_EQ(h.screen.Text(10, 30, 1), "┌"_cp);
        EXPECT_EQ(h.screen.Text(17, 49, 1), "┘"_cp);
        EXPECT_EQ(h.screen.Text(15, 37, 6), "│ OK │"_cp);
    });
    h.keys.Type("n"); // cancelled: nothing sent
    h.keys.Then([&] {
        EXPECT_EQ(plc.requests.size(), sent);
        EXPECT_EQ(h.screen.Text(12, 32, 16), std::string(16, ' '));
    });
    // Start is still highlighted after the cancelled box, so Enter opens it again.
    h.keys.Type(K::Enter, "y");
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(8, 47, 18), "CONTROLLER RUNNING");
        // Two polls are answered busy and the third reports the start done, hence three polls
        // after the command; the seven status reads follow only then.
        std::vector<Bytes> expected = {{1, 13, 1, 2}, {1, 14}, {1, 14}, {1, 14}};
        expected = Join(expected, kStatusRequests);
        EXPECT_EQ(
            std::vector<Bytes>(plc.requests.begin() + static_cast<long>(sent), plc.requests.end()),
            expected);
        // The program waits 5500 passes for each of the three polls, 16500 in all.
        EXPECT_EQ(h.serial.busyPasses, 3 * 5500);
    });
    h.keys.Type(K::Enter);
    // Running now: Clear refuses, Stop goes ahead.
    h.keys.Type("C", K::Enter);
    ExpectMessage("CONTROLLER NOT STOPPED");
    // From Clear the next S is Status, and the one after wraps round to Stop. The first Enter
    // opens the box and the second confirms it.
    h.keys.Type("SS", K::Enter, K::Enter); // Status, Stop
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(8, 47, 18), "CONTROLLER STOPPED"); });
    h.keys.Type(K::Enter);
    h.keys.Then([&] { sent = plc.requests.size(); });
    h.keys.Type("C", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(12, 32, 16), "CLEAR CONTROLLER"); });
    // The space bar confirms too, as y did for Start and Enter for Stop.
    h.keys.Type(" ");
    h.keys.Then([&] {
        // Guards the index below: with nothing sent, requests[sent] would lie past the end. Only
        // the first request of the clearing is compared.
        ASSERT_GT(plc.requests.size(), sent);
        EXPECT_EQ(plc.requests[sent], (Bytes{1, 126, 1, 43}));
    });
    h.keys.Type(K::Enter);
    // L wraps from Clear to Login and then moves on to Logout.
    h.keys.Type("LL", K::Enter); // Login, Logout
    ExpectMessage("LOGOUT COMPLETED");
    h.keys.Then([&] {
        EXPECT_EQ(plc.requests.back(), (Bytes{1, 126, 1, 26}));
        EXPECT_FALSE(h.serial.open);
    });
    Quit();
    ExpectEndedToOs();
}

TEST_F(Vkt8Program, ErrorConditionsTwoToARow) {
    // Set before Run, so the log-in's own status screen already shows it. Five bits are set,
    // giving three conditions in the box and the PORT STOP line.
    plc.words[105] = (1 << 13) | (1 << 7) | (1 << 0) | (1 << 14) | 0x8000;
    h.keys.Type(K::Enter);
    h.keys.Then([&] {
        // The right-hand cell of a row is filled before the left: three conditions take both cells
        // of row 20 and the right one of row 21, and the left one stays blank.
        EXPECT_EQ(h.screen.Text(20, 42, 27), "CONTROLLER IN DIM AWARENESS");
        EXPECT_EQ(h.screen.Text(20, 12, 11), "WDT EXPIRED");
        EXPECT_EQ(h.screen.Text(21, 42, 21), "ILLEGAL CONFIGURATION");
        EXPECT_EQ(h.screen.Text(21, 12, 20), std::string(20, ' '));
        EXPECT_EQ(h.screen.Text(12, 47, 9), "PORT STOP");
    });
    h.keys.Type(K::Enter);
    // Every condition at once stays inside the box.
    h.keys.Then([&] { plc.words[105] = 0xFFFF; });
    // Status reads word 105 again, so the value changed at the checkpoint before it is picked up
    // without a new log-in.
    h.keys.Type("SSS", K::Enter);
    h.keys.Then([&] {
        // The list now starts two rows higher. Rows 18 to 24 hold two conditions each, so it ends
        // above the bottom border on row 25.
        EXPECT_EQ(h.screen.Text(18, 42, 27), "CONTROLLER IN DIM AWARENESS");
        EXPECT_EQ(h.screen.Text(24, 12, 21), "ILLEGAL CONFIGURATION");
        EXPECT_EQ(h.screen.Text(25, 10, 1), "╚"_cp);
        EXPECT_EQ(h.screen.Text(24, 70, 1), "║"_cp);
    });
    h.keys.Type(K::Enter);
    Quit();
    ExpectEndedToOs();
}

TEST_F(Vkt8Program, PortMenu) {
    h.keys.Type("P", K::Enter);
    h.keys.Then([&] {
        EXPECT_EQ(Row(1).substr(0, 47), "Viewp  Addrss  Baud  Parity Stbits Monitr Prev ");
    });
    h.keys.Type(K::Enter);
    ExpectMessage("ADDRESS=   1   BAUD=  9600   PARITY= EVEN  STOP BITS 1");
    // Addresses run from 1 to 247: 0 and 248 are the nearest values outside, and x1 is no number.
    // After each refusal Enter asks again, because Addrss stays highlighted.
    h.keys.Type("A", K::Enter, "0", K::Enter);
    ExpectMessage("BAD ADDRESS");
    h.keys.Type(K::Enter, "248", K::Enter);
    ExpectMessage("BAD ADDRESS");
    h.keys.Type(K::Enter, "x1", K::Enter);
    ExpectMessage("BAD ADDRESS");
    h.keys.Type(K::Enter);
    h.keys.Then([&] { EXPECT_EQ(Row2(), "ENTER PC ADDRESS :"); });
    h.keys.Type("247", K::Enter);
    ExpectMessage("ADDRESS= 247   BAUD=  9600   PARITY= EVEN  STOP BITS 1");
    // Baud, Parity and Stbits ask for no value: each Enter steps to the next setting and shows the
    // complete line, so a change to a neighbouring setting would be seen.
    h.keys.Type("B", K::Enter);
    ExpectMessage("ADDRESS= 247   BAUD=  7200   PARITY= EVEN  STOP BITS 1");
    h.keys.Type("P", K::Enter);
    ExpectMessage("ADDRESS= 247   BAUD=  7200   PARITY= NONE  STOP BITS 1");
    h.keys.Type("S", K::Enter);
    ExpectMessage("ADDRESS= 247   BAUD=  7200   PARITY= NONE  STOP BITS 2");
    h.keys.Type("M", K::Enter);
    ExpectMessage("MONITOR TYPE: MONO");
    h.keys.Then([&] { EXPECT_TRUE(h.screen.Monochrome()); });
    h.keys.Type(K::Enter);
    ExpectMessage("MONITOR TYPE: GRAPHICS");
    h.keys.Then([&] { EXPECT_FALSE(h.screen.Monochrome()); });
    // Back to the top menu and log in with the new settings; the controller
    // answers station 247 here.
    h.keys.Then([&] { plc.station = 247; });
    h.keys.Type(K::Esc, "L", K::Enter);
    h.keys.Then([&] {
        // The changed speed reaches the open call, while parity and stop bits again go through the
        // register.
        EXPECT_EQ(h.serial.opens, std::vector<std::string>{"COM1:7200,e,7,1,cs,ds,cd"});
        // 0x3FB is the same register on COM1. 7 is 3 + 4: 8 data bits and two stop bits with
        // parity off, as chosen in the menu.
        EXPECT_EQ(h.serial.portOuts, (std::vector<std::pair<uint16_t, uint8_t>>{{0x3FB, 7}}));
        EXPECT_EQ(plc.requests.front(), (Bytes{247, 126, 1, 25}));
    });
    h.keys.Type(K::Enter);
    // Logged in, the settings cannot change.
    h.keys.Type("P", K::Enter);
    // The order matters for P: coming from Baud it reaches Parity, whereas from a later item it
    // would reach Prev first.
    for (const char *item : {"A", "B", "P", "S"}) {
        h.keys.Type(item, K::Enter);
        ExpectMessage("INVALID COMMAMD WHILE LOGIN IS ACTIVE");
    }
    // Viewing is still allowed, and shows that the four refused commands changed nothing.
    h.keys.Type("V", K::Enter);
    ExpectMessage("ADDRESS= 247   BAUD=  7200   PARITY= NONE  STOP BITS 2");
    // This Esc only leaves the port menu; the one in Quit then opens the exit box.
    h.keys.Type(K::Esc);
    Quit();
    ExpectEndedToOs();
}

TEST_F(Vkt8Program, MnemonicFileChoice) {
    // This file exists, yet it is turned down with the same message as a name that is not there.
    // The larger header below is accepted.
    mnemonic::Header small{2, 1, 0, 0, 0};
    mnemonic::SaveMnemonicFile(h.files, "SMALL.MNE", mnemonic::Image(small));
    mnemonic::Header good{4, 4, 4, 4, 1};
    mnemonic::SaveMnemonicFile(h.files, "GOOD.MNE", mnemonic::Image(good));
    h.keys.Type("M", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(Row2(), "  ENTER MNEMONIC FILE:"); });
    h.keys.Type("SMALL.MNE", K::Enter);
    ExpectMessage("FILE NOT FOUND");
    h.keys.Type(K::Enter, "NONE.MNE", K::Enter);
    ExpectMessage("FILE NOT FOUND");
    // The name is found although its case differs from the saved file's, and the status screen
    // shows it as typed.
    h.keys.Type(K::Enter, "good.mne", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(Row2(), ""); });
    h.keys.Type("L", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(16, 20, 23), "MNEMONIC FILE= good.mne"); });
    h.keys.Type(K::Enter);
    Quit();
    ExpectEndedToOs();
}

// A mnemonic file name that cannot be used is refused with its fault and the
// name, and the file that was open stays open.
TEST_F(Vkt8Program, MnemonicFileNamesThatCannotBeUsedAreRefused) {
    mnemonic::SaveMnemonicFile(h.files, "GOOD.MNE",
                               mnemonic::Image(mnemonic::Header{4, 4, 4, 4, 1}));
    h.keys.Type("M", K::Enter, "GOOD.MNE", K::Enter);
    // Wildcard characters, a step up to the parent directory and an absolute path. The last two
    // end in the name of a file that does exist, so it is the path that gets them refused.
    const std::pair<const char *, const char *> bad[] = {
        {"bad*na?e.MNE", "Invalid File Name"},
        {"..\\GOOD.MNE", "Outside Project Directory"},
        {"/tmp/GOOD.MNE", "Outside Project Directory"},
    };
    for (const auto &[name, message] : bad) {
        h.keys.Type("M", K::Enter, name, K::Enter);
        ExpectMessage(std::string(message) + ": " + name);
    }
    // The status screen still names the first file, so none of the refused names replaced it.
    h.keys.Type("L", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(16, 20, 23), "MNEMONIC FILE= GOOD.MNE"); });
    h.keys.Type(K::Enter);
    Quit();
    ExpectEndedToOs();
}

TEST_F(Vkt8Program, ExitBox) {
    h.keys.Type(K::Esc);
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(12, 32, 18), "EXIT ONLINE MODULE");
        EXPECT_EQ(h.screen.Text(10, 24, 1), "┌"_cp);
        EXPECT_EQ(h.screen.Text(19, 55, 1), "┘"_cp);
        EXPECT_EQ(h.screen.Text(15, 26, 28), "         Exit to DOS        ");
        EXPECT_EQ(h.screen.Text(17, 26, 28), "           Cancel           ");
    });
    // Exit to DOS is selected when the box opens, so one step up wraps to the last choice.
    h.keys.Type(K::Up, K::Enter); // Cancel, by wrapping upwards
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(12, 32, 18), std::string(18, ' ')); });
    // The box opens from the menu as well as by Esc. One step down from Exit to DOS is the return
    // to the main menu, taken here with the space bar.
    h.keys.Type("Q", K::Enter, K::Down, " ");
    h.Run(vkt8::RunVkt8, Ends::MainMenu());
}

TEST_F(Vkt8Program, ExitToAMissingMainMenu) {
    // With the main menu's program gone, the same choice ends in the operating system after two
    // messages.
    h.launcher.missing.insert("MAINMENU");
    h.keys.Type(K::Esc, K::Down, K::Enter);
    ExpectMessage(" OFFLINE MODULE NOT FOUND");
    ExpectMessage(" PROGRAM MUST BE RESTARTED");
    ExpectEndedToOs();
}

TEST_F(Vkt8Program, MenuLettersCycleWithoutRunning) {
    // S highlights Stop, then Start, then Status; Tab moves right; nothing runs
    // until Enter.
    h.keys.Type("s", "S", "S", K::Tab, K::Tab, K::Tab);
    h.keys.Then([&] {
        EXPECT_TRUE(plc.requests.empty());
        EXPECT_EQ(Row2(), "");
    });
    // Tab from Quit wraps to Login.
    h.keys.Type(K::Tab, K::Enter, " ");
    h.keys.Then([&] {
        // front() on an empty list is undefined, so the checkpoint stops here if Login did not
        // run.
        ASSERT_FALSE(plc.requests.empty());
        EXPECT_EQ(plc.requests.front(), (Bytes{1, 126, 1, 25}));
    });
    Quit();
    ExpectEndedToOs();
}

} // namespace
