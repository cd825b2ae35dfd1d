// VKT8 in a real terminal: the start screen, the port menu, both ways out of
// the exit box, and the connection to KSIM over its pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "ksim/model.h"
#include "tests/support/ksim_process.h"
#include "tests/support/ksim_trace.h"
#include "tmux_session.h"

namespace {

void LayOut(e2e::TmuxSession &t) {
    t.WriteDefaultColours();
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\nPUMP.MNE\r\nPUMP.NDX\r\nLPT1:\r\nPUMP.ASC\r\n"
                            "PUMP.CFG\r\nPUMP.EXT\r\nPUMP.STA\r\nPUMP.XRF\r\nPUMP.XRD\r\n"
                            "COM1:19200,N,8,1\r\nPUMP.EVN\r\n");
}

// One step of a session: keys, then what the screen must show.
::testing::AssertionResult Press(e2e::TmuxSession &t, const std::vector<std::string> &keys,
                                 std::string_view shows) {
    t.Keys(keys);
    if (t.WaitFor(shows)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << shows << "\" on\n" << t.Capture();
}

// Typing: a menu item's letters or an answer, and Enter.
::testing::AssertionResult TypeEnter(e2e::TmuxSession &t, std::string_view letters,
                                     std::string_view shows) {
    t.Type(letters);
    return Press(t, {"Enter"}, shows);
}

::testing::AssertionResult StartVkt8(e2e::TmuxSession &t) {
    t.Start("VKT8");
    return Press(t, {}, "╡ Ladder Editor ╞");
}

// Escape from the top menu to the exit box, Enter: back to the shell.
void ExitToShell(e2e::TmuxSession &t) {
    ASSERT_TRUE(Press(t, {"Escape"}, "EXIT ONLINE MODULE"));
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

TEST(Vkt8E2e, PortsAndExitToTheShell) {
    e2e::TmuxSession t;
    LayOut(t);
    ASSERT_TRUE(StartVkt8(t));
    EXPECT_EQ(t.Row(1).substr(0, 67),
              "Login  Logout Editer  Stop  Start  Clear  Status Ports  Mnfile Quit");
    EXPECT_NE(t.Row(25).find(" NETWORK     0  NODE COUNT  0  SEGMENT  0"), std::string::npos)
        << t.Capture();

    ASSERT_TRUE(TypeEnter(t, "p", "Viewp  Addrss"));
    ASSERT_TRUE(Press(t, {"Enter"}, "ADDRESS=   1   BAUD= 19200   PARITY= NONE  STOP BITS 1"));
    t.Keys({"Enter"});
    ASSERT_TRUE(TypeEnter(t, "a", "ENTER PC ADDRESS :"));
    ASSERT_TRUE(TypeEnter(t, "248", "BAD ADDRESS"));
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("BAD ADDRESS")) << t.Capture();
    ASSERT_TRUE(Press(t, {"Escape"}, "Login  Logout"));

    // Status while logged out, then out to the shell.
    ASSERT_TRUE(TypeEnter(t, "sss", "NOT LOGGED IN"));
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("NOT LOGGED IN")) << t.Capture();
    ExitToShell(t);
}

TEST(Vkt8E2e, ExitToTheOfflineModule) {
    e2e::TmuxSession t;
    LayOut(t);
    ASSERT_TRUE(StartVkt8(t));
    ASSERT_TRUE(TypeEnter(t, "q", "Exit to Offline Module"));
    ASSERT_TRUE(Press(t, {"Down", "Enter"}, "Project base:"));
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
}

} // namespace

namespace {

// KSIM in the session's directory, linked there as COM1, tracing to a file.
struct Simulator {
    // `options`: more of KSIM's options, separated by spaces.
    Simulator(const e2e::TmuxSession &t, const std::string &options) : dir(t.Dir()) {
        std::vector<std::string> args{"--pace",     "off", "--image", "none",
                                      "--reset-ms", "0",   "--trace", "ksim.trace"};
        std::istringstream more(options);
        for (std::string word; more >> word;)
            args.push_back(word);
        ok = process.Start(dir, args);
    }
    // Ends KSIM and waits until it has saved its image.
    void Stop() { process.Terminate(); }
    // KSIM's listing of the logic in its saved image.
    std::string DumpLogic() const {
        const std::string command = e2e::ShellQuote(e2e::TmuxSession::BinDir() + "/KSIM") +
                                    " --dump " + e2e::ShellQuote(dir + "/ksim.img") + " logic";
        std::string out;
        if (FILE *p = popen(command.c_str(), "r")) {
            char buffer[512];
            while (size_t n = fread(buffer, 1, sizeof buffer, p))
                out.append(buffer, n);
            pclose(p);
        }
        return out;
    }
    // The requests KSIM received, in hex without their check values.
    std::vector<std::string> Requests() const {
        std::ifstream trace(dir + "/ksim.trace");
        return testsupport::TraceRequests(trace);
    }
    std::string dir;
    testsupport::KsimProcess process;
    bool ok = false;
};

// Login is the item highlighted at start.
void Login(e2e::TmuxSession &t) {
    t.Keys({"Enter"});
}

// Logged in, the status screen shown and left with Space.
::testing::AssertionResult LogInPastTheStatus(e2e::TmuxSession &t) {
    Login(t);
    if (!t.WaitFor("VKT-8 ONLINE PROGRAMMING"))
        return ::testing::AssertionFailure() << "no status screen\n" << t.Capture();
    t.Keys({"Space"});
    if (t.WaitGone("VKT-8 ONLINE PROGRAMMING")) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the status screen stays\n" << t.Capture();
}

TEST(Vkt8E2e, LoginStatusAndCommandsAgainstKsim) {
    e2e::TmuxSession t;
    LayOut(t);
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\nPUMP.MNE\r\nPUMP.NDX\r\nLPT1:\r\nPUMP.ASC\r\n"
                            "PUMP.CFG\r\nPUMP.EXT\r\nPUMP.STA\r\nPUMP.XRF\r\nPUMP.XRD\r\n"
                            "COM1:9600,E,8,1\r\nPUMP.EVN\r\n");
    Simulator ksim(t, "--fault busy:3@sub=2");
    ASSERT_TRUE(ksim.ok) << ksim.process.Report();
    ASSERT_TRUE(StartVkt8(t));
    Login(t);
    ASSERT_TRUE(t.WaitFor("VKT-8 ONLINE PROGRAMMING")) << t.Capture();
    EXPECT_NE(t.Row(4).find("LADDER NODES=       1311   USED=        0"), std::string::npos)
        << t.Capture();
    EXPECT_NE(t.Row(11).find("4XXXX=     2048"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(8).find("CONTROLLER STOPPED"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(15).find("DX FUNCTIONS= 18"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(14).find("SEGMENTS=   1"), std::string::npos) << t.Capture();
    std::vector<std::string> expected = {"017E0119",         "017E0136",         "010D050304000035",
                                         "010D05030400003A", "010D05030200003E", "010D050302000040",
                                         "010D050301000062"};
    for (int k = 1; k <= 18; ++k) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "010D022A%02X", k);
        expected.push_back(hex);
    }
    for (const char *read :
         {"010D050301000065", "010D05030100004B", "010D05030200004E", "010D050302000091",
          "010D05030200004A", "010D05030100006A", "010D0503020000AB", "010D05030100006B"})
        expected.push_back(read);
    std::vector<std::string> got = ksim.Requests();
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + expected.size()), expected);
    t.Keys({"Space"});
    ASSERT_TRUE(t.WaitGone("VKT-8 ONLINE PROGRAMMING")) << t.Capture();

    // Ports cannot change while logged in.
    ASSERT_TRUE(TypeEnter(t, "p", "Viewp  Addrss"));
    ASSERT_TRUE(TypeEnter(t, "b", "INVALID COMMAMD WHILE LOGIN IS ACTIVE"));
    t.Keys({"Enter"});
    ASSERT_TRUE(Press(t, {"Escape"}, "Login  Logout"));

    // Stop refuses on a stopped controller; Start polls through KSIM's busy
    // answers and ends on a running one.
    ASSERT_TRUE(TypeEnter(t, "s", "CONTROLLER NOT RUNNING"));
    t.Keys({"Enter"});
    ASSERT_TRUE(TypeEnter(t, "s", "START CONTROLLER"));
    ASSERT_TRUE(Press(t, {"Enter"}, "CONTROLLER RUNNING"));
    t.Keys({"Space"});
    ASSERT_TRUE(t.WaitGone("CONTROLLER RUNNING")) << t.Capture();
    got = ksim.Requests();
    auto start = std::find(got.begin(), got.end(), "010D0102");
    ASSERT_NE(start, got.end());
    auto polls =
        std::find_if(start + 1, got.end(), [](const std::string &r) { return r != "010E"; });
    EXPECT_GE(polls - start - 1, 3) << "busy polls after Start";
    ASSERT_NE(polls, got.end());
    EXPECT_EQ(*polls, "010D05030100006B");

    // Clear refuses while running; Stop, then Clear.
    ASSERT_TRUE(TypeEnter(t, "c", "CONTROLLER NOT STOPPED"));
    t.Keys({"Enter"});
    t.Type("ss"); // Status, Stop
    ASSERT_TRUE(Press(t, {"Enter"}, "STOP CONTROLLER"));
    ASSERT_TRUE(Press(t, {"Enter"}, "CONTROLLER STOPPED"));
    t.Keys({"Space"});
    ASSERT_TRUE(t.WaitGone("CONTROLLER STOPPED")) << t.Capture();
    ASSERT_TRUE(TypeEnter(t, "c", "CLEAR CONTROLLER"));
    ASSERT_TRUE(Press(t, {"Enter"}, "VKT-8 ONLINE PROGRAMMING"));
    t.Keys({"Space"});
    ASSERT_TRUE(t.WaitGone("VKT-8 ONLINE PROGRAMMING")) << t.Capture();
    got = ksim.Requests();
    EXPECT_NE(std::find(got.begin(), got.end(), "017E012B"), got.end());

    t.Type("ll"); // Login, Logout
    ASSERT_TRUE(Press(t, {"Enter"}, "LOGOUT COMPLETED"));
    EXPECT_EQ(ksim.Requests().back(), "017E011A");
    t.Keys({"Enter"});
    ExitToShell(t);
}

// A session with KSIM beside it: VKT8 started, logged in and past the
// status screen.
struct OnKsim {
    explicit OnKsim(const std::string &options) : ksim((LayOut(t), t), options) {}
    ::testing::AssertionResult LoggedIn() {
        if (!ksim.ok) return ::testing::AssertionFailure() << ksim.process.Report();
        if (auto started = StartVkt8(t); !started) return started;
        return LogInPastTheStatus(t);
    }
    e2e::TmuxSession t;
    Simulator ksim;
};

// From the editor menu: a new network, a contact on 10001 and a coil on 00001
// in column 11 (the cursor left on the coil, the relay menu shown).
::testing::AssertionResult BuildRung(e2e::TmuxSession &t) {
    for (auto step :
         {TypeEnter(t, "e", "Rd/net Newnet"), TypeEnter(t, "n", "ENTER NETWORK :"),
          Press(t, {"Enter"}, "NETWORK     1  NODE COUNT  1  SEGMENT  1"),
          TypeEnter(t, "l", "Relay  Tmrctr"), Press(t, {"Enter"}, "Verts  Prev"),
          Press(t, {"Enter"}, "ENTER REFERENCE :"), TypeEnter(t, "10001", "NODE COUNT  3"),
          Press(t,
                {"Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right",
                 "Tab", "Tab", "Tab", "Tab", "Tab", "Enter"},
                "ENTER REFERENCE :"),
          TypeEnter(t, "00001", "NODE COUNT 14")})
        if (!step) return step;
    return ::testing::AssertionSuccess();
}

// A rung built on KSIM's logic: a new network, a contact on 10001 and a coil on
// 00001 in column 11, read back from the controller as it was drawn.
TEST(Vkt8E2e, BuildARungOnKsim) {
    OnKsim session("--image ksim.img");
    ASSERT_TRUE(session.LoggedIn());
    auto &t = session.t;
    auto &ksim = session.ksim;
    ASSERT_TRUE(BuildRung(t));
    // Read again from the controller: the same rung.
    const size_t sent = ksim.Requests().size();
    t.Keys({"NPage"});
    // The locate and two node reads (8 and 6).
    ASSERT_TRUE(t.WaitUntil([&] { return ksim.Requests().size() >= sent + 3; }));
    ASSERT_TRUE(t.WaitFor("NODE COUNT 14")) << t.Capture();
    EXPECT_NE(t.Row(4).find("──( )──"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(5).find("10001"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(5).find("00001"), std::string::npos) << t.Capture();
    ASSERT_TRUE(Press(t, {"Escape"}, "Relay  Tmrctr"));
    ASSERT_TRUE(Press(t, {"Escape"}, "Rd/net Newnet"));
    ASSERT_TRUE(Press(t, {"Escape"}, "Login  Logout"));
    ExitToShell(t);
    ksim.Stop();
    std::string expected = " 2705 NETWORK 1 SEGMENT 1\n"
                           " 2706   COLUMN ROWS 01 LINKS 00\n"
                           " 2707     NODE   8   256\n";
    for (int address = 2708; address <= 2716; ++address)
        expected += " " + std::to_string(address) + "   COLUMN ROWS 00 LINKS 00\n";
    expected += " 2717   COLUMN ROWS 01 LINKS 00\n"
                " 2718     NODE  12     0\n"
                " 2719 END OF LOGIC";
    EXPECT_EQ(ksim.DumpLogic().substr(0, expected.size()), expected);
}

// F10 on the coil of the rung while the reply to its delete is cut: KSIM has
// deleted the coil, VKT8 says COMMUNICATION ERROR, reads the network again and
// takes away the ten column starts the coil leaves, as a clean F10 does.
TEST(Vkt8E2e, ADeleteWhoseReplyIsLostGoesInWhole) {
    OnKsim session("--image ksim.img --fault truncate:3@sub=18,once");
    ASSERT_TRUE(session.LoggedIn());
    auto &t = session.t;
    ASSERT_TRUE(BuildRung(t));
    ASSERT_TRUE(Press(t, {"F10"}, "COMMUNICATION ERROR"));
    ASSERT_TRUE(Press(t, {"Enter"}, "NODE COUNT  3"));
    EXPECT_EQ(t.Capture().find("00001"), std::string::npos) << t.Capture();
    ASSERT_TRUE(Press(t, {"Escape"}, "Relay  Tmrctr"));
    ASSERT_TRUE(Press(t, {"Escape"}, "Rd/net Newnet"));
    ASSERT_TRUE(Press(t, {"Escape"}, "Login  Logout"));
    ExitToShell(t);
    session.ksim.Stop();
    const std::string expected = " 2705 NETWORK 1 SEGMENT 1\n"
                                 " 2706   COLUMN ROWS 01 LINKS 00\n"
                                 " 2707     NODE   8   256\n"
                                 " 2708 END OF LOGIC";
    EXPECT_EQ(session.ksim.DumpLogic().substr(0, expected.size()), expected);
}

// The reference editor in a real terminal: coil 5 forced on and disabled, 40001
// set to 65535, each written on KSIM while the editor waits for keys.
TEST(Vkt8E2e, ReferenceEditorAgainstKsim) {
    OnKsim session("");
    ASSERT_TRUE(session.LoggedIn());
    auto &t = session.t;
    auto &ksim = session.ksim;
    ASSERT_TRUE(TypeEnter(t, "e", "Rd/net Newnet"));
    ASSERT_TRUE(TypeEnter(t, "t", "REFERENCE EDITOR"));
    ASSERT_TRUE(TypeEnter(t, "r", "ENTER REFERENCE :"));
    ASSERT_TRUE(TypeEnter(t, "5", "S  :00005│OFF E"));
    t.Keys({"Right"});
    t.Type("1d");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("S  :00005│ON  D")) << t.Capture(); // read back from KSIM
    t.Keys({"Left", "Down"});
    ASSERT_TRUE(TypeEnter(t, "r", "ENTER REFERENCE :"));
    ASSERT_TRUE(TypeEnter(t, "40001", "D  :40001│00000"));
    t.Keys({"Right"});
    t.Type("65535");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitUntil([&] {
        const auto r = ksim.Requests();
        return std::find(r.begin(), r.end(), "01100000000102FFFF") != r.end();
    }));
    ASSERT_TRUE(t.WaitFor("D  :40001│65535")) << t.Capture();
    const auto requests = ksim.Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "010D041C000005"), requests.end());
    EXPECT_NE(std::find(requests.begin(), requests.end(), "010D041F000005"), requests.end());
    t.Keys({"Left"});
    ASSERT_TRUE(TypeEnter(t, "p", "╡ Ladder Editor ╞"));
    t.Type("p");
    ASSERT_TRUE(Press(t, {"Enter", "Escape"}, "EXIT ONLINE MODULE"));
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

// The foreground colour of each cell of a captured row, from the SGR codes
// tmux puts in front of the characters (-1: the terminal's default).
std::vector<int> Foregrounds(const std::string &line) {
    std::vector<int> colours;
    int fg = -1;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            const size_t end = line.find('m', i);
            if (end == std::string::npos) break;
            std::vector<int> codes;
            std::istringstream in(line.substr(i + 2, end - i - 2));
            for (std::string code; std::getline(in, code, ';');)
                codes.push_back(code.empty() ? 0 : std::stoi(code));
            for (size_t k = 0; k < codes.size(); ++k) {
                const int c = codes[k];
                if (c == 0 || c == 39)
                    fg = -1;
                else if (c >= 30 && c <= 37)
                    fg = c - 30;
                else if (c >= 90 && c <= 97)
                    fg = c - 90 + 8;
                else if ((c == 38 || c == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
                    if (c == 38) fg = codes[k + 2];
                    k += 2;
                }
            }
            i = end + 1;
            continue;
        }
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) colours.push_back(fg);
        ++i;
    }
    return colours;
}

// A rung built on a running KSIM takes the power colour when 10001 is forced
// on from the reference editor and loses it when 10001 is forced off: the
// edge after the contact then has the rail's colour, or not.
TEST(Vkt8E2e, PowerFlowOnARunningKsim) {
    OnKsim session("--control ksim.sock");
    ASSERT_TRUE(session.LoggedIn());
    auto &t = session.t;
    ASSERT_TRUE(TypeEnter(t, "ss", "START CONTROLLER"));
    ASSERT_TRUE(Press(t, {"Enter"}, "CONTROLLER RUNNING"));
    t.Keys({"Space"});
    ASSERT_TRUE(t.WaitGone("CONTROLLER RUNNING")) << t.Capture();
    ASSERT_TRUE(TypeEnter(t, "e", "Rd/net Newnet"));
    ASSERT_TRUE(TypeEnter(t, "n", "ENTER NETWORK :"));
    ASSERT_TRUE(Press(t, {"Enter"}, "NODE COUNT  1"));
    ASSERT_TRUE(TypeEnter(t, "l", "Relay  Tmrctr"));
    ASSERT_TRUE(Press(t, {"Enter", "Enter"}, "ENTER REFERENCE :"));
    ASSERT_TRUE(TypeEnter(t, "10001", "NODE COUNT  3"));
    // The shorts: each from a fresh Relay menu (an Escape goes alone: with
    // the next key it would read as Alt and that key).
    for (int column = 2; column <= 10; ++column) {
        char count[16];
        std::snprintf(count, sizeof count, "NODE COUNT %2d", 2 * column + 1);
        ASSERT_TRUE(Press(t, {"Tab", "Tab", "Tab", "Tab", "Enter"}, count));
        ASSERT_TRUE(Press(t, {"Escape"}, "Relay  Tmrctr"));
        ASSERT_TRUE(Press(t, {"Enter"}, "Verts  Prev"));
    }
    ASSERT_TRUE(Press(t, {"Tab", "Tab", "Tab", "Tab", "Tab", "Enter"}, "ENTER REFERENCE :"));
    ASSERT_TRUE(TypeEnter(t, "00001", "NODE COUNT 23"));
    ASSERT_TRUE(Press(t, {"Escape"}, "Relay  Tmrctr"));
    ASSERT_TRUE(Press(t, {"Escape"}, "Rd/net Newnet"));
    // Row 4 of the screen: the rail at column 1, the contact's edge at 8.
    auto edgeLikeRail = [&] {
        std::istringstream rows(t.Capture(true));
        std::string row;
        for (int r = 1; r <= 4; ++r)
            std::getline(rows, row);
        const std::vector<int> fg = Foregrounds(row);
        return fg.size() > 8 && fg[0] == fg[7];
    };
    for (const char *value : {"1", "0"}) {
        SCOPED_TRACE(std::string("10001 forced ") + value);
        ASSERT_TRUE(TypeEnter(t, "t", "REFERENCE EDITOR"));
        ASSERT_TRUE(TypeEnter(t, "r", "ENTER REFERENCE :"));
        ASSERT_TRUE(TypeEnter(t, "10001", "10001"));
        t.Keys({"Right"});
        ASSERT_TRUE(TypeEnter(t, value, *value == '1' ? "10001│ON" : "10001│OFF"));
        t.Keys({"Left"});
        ASSERT_TRUE(TypeEnter(t, "p", "Rd/net Newnet"));
        ASSERT_TRUE(TypeEnter(t, "r", "ENTER NETWORK :"));
        ASSERT_TRUE(TypeEnter(t, "1", "NODE COUNT 23"));
        const bool on = *value == '1';
        EXPECT_TRUE(t.WaitUntil([&] { return edgeLikeRail() == on; }))
            << t.Capture(true).substr(0, 2000);
        EXPECT_EQ(testsupport::ControlCommand(t.Dir() + "/ksim.sock", "get 00001"),
                  on ? "OK 1\n" : "OK 0\n");
    }
    ASSERT_TRUE(Press(t, {"Escape"}, "Login  Logout"));
    ExitToShell(t);
}

// The controller's refusals and silences at log-in leave the module logged out.
TEST(Vkt8E2e, LoginFailuresAgainstKsim) {
    struct Case {
        std::string options, message;
    };
    const Case cases[] = {
        {"--fault drop@sub=25", "COMMUNICATION ERROR"},
        {"--fault nak:7@sub=25", "COMMUNICATION ERROR"},
        {"--fault nak:2@sub=3,nth=2", "COMMUNICATION ERROR"},
        {"--fault badcrc@sub=3", "COMMUNICATION ERROR"},
        {"--blank", "CONTROLLER IN DIM AWARENESS"},
        {"--station 9", "COMMUNICATION ERROR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        e2e::TmuxSession t;
        LayOut(t);
        Simulator ksim(t, c.options);
        ASSERT_TRUE(ksim.ok) << ksim.process.Report();
        ASSERT_TRUE(StartVkt8(t));
        Login(t);
        ASSERT_TRUE(t.WaitFor(c.message)) << t.Capture();
        t.Keys({"Enter"});
        ASSERT_TRUE(t.WaitGone(c.message)) << t.Capture();
        const size_t sent = ksim.Requests().size();
        ASSERT_TRUE(TypeEnter(t, "sss", "NOT LOGGED IN"));
        EXPECT_EQ(ksim.Requests().size(), sent);
        t.Keys({"Enter"});
        ExitToShell(t);
    }
}

// Failures the user meets: a force the controller refuses every time is sent
// twice and then said, the coil left as it was; a message whose frame is
// refused once is written again whole and reads back.
TEST(Vkt8E2e, ARefusedForceIsSaidAndARefusedFrameIsWrittenAgain) {
    e2e::TmuxSession t;
    LayOut(t);
    // Room for ten messages.
    std::string cfg;
    for (uint16_t w : ksim::BuildK12Configuration({.messages = 10, .messageWords = 200}))
        cfg += static_cast<char>(w >> 8), cfg += static_cast<char>(w & 0xFF);
    t.WriteFile("PLANT.CFG", cfg);
    Simulator ksim(t, "--cfg " + t.Dir() +
                          "/PLANT.CFG --fault nak:3@sub=31 --fault "
                          "nak:3@sub=55,once");
    ASSERT_TRUE(ksim.ok) << ksim.process.Report();
    ASSERT_TRUE(StartVkt8(t));
    ASSERT_TRUE(LogInPastTheStatus(t));
    ASSERT_TRUE(TypeEnter(t, "e", "Rd/net Newnet"));
    ASSERT_TRUE(TypeEnter(t, "t", "REFERENCE EDITOR"));
    ASSERT_TRUE(TypeEnter(t, "r", "ENTER REFERENCE :"));
    ASSERT_TRUE(TypeEnter(t, "5", "S  :00005│OFF E"));
    t.Keys({"Right"});
    t.Type("1");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("ERROR CODE")) << t.Capture();
    const auto requests = ksim.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "010D041F000005"), 2);
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("S  :00005│OFF E")) << t.Capture(); // read back from KSIM
    t.Keys({"Left"});
    ASSERT_TRUE(TypeEnter(t, "p", "╡ Ladder Editor ╞"));

    ASSERT_TRUE(TypeEnter(t, "a", "ASCII MESSAGE EDITOR"));
    ASSERT_TRUE(TypeEnter(t, "e", "MESSAGE IS"));
    t.Type("'PUMP ',I4,/,");
    t.Keys({"Enter"});
    ASSERT_TRUE(TypeEnter(t, "w", "ENTER MESSAGE NUMBER :"));
    ASSERT_TRUE(TypeEnter(t, "3", "MESSAGE    3"));
    EXPECT_EQ(t.Capture().find("COMMUNICATION ERROR"), std::string::npos) << t.Capture();
    const auto sent = ksim.Requests();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string &r) {
                                return r.substr(0, 4) == "010D" && r.substr(6, 2) == "37";
                            }),
              2); // the refused frame and the one after the second delete
    ASSERT_TRUE(TypeEnter(t, "c", "MESSAGE    0"));
    ASSERT_TRUE(TypeEnter(t, "r", "ENTER MESSAGE NUMBER :"));
    ASSERT_TRUE(TypeEnter(t, "3", "'PUMP ',I4,/,")) << t.Capture();
    ASSERT_TRUE(TypeEnter(t, "p", "╡ Ladder Editor ╞"));
    t.Type("p");
    ASSERT_TRUE(Press(t, {"Enter", "Escape"}, "EXIT ONLINE MODULE"));
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

} // namespace
