// VKT8 in a real terminal: the start screen, the port menu, both ways out of
// the exit box, and the connection to KSIM over its pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/ksim_process.h"
#include "tmux_session.h"

namespace {

void LayOut(e2e::TmuxSession &t) {
    t.WriteDefaultColours();
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\nPUMP.MNE\r\nPUMP.NDX\r\nLPT1:\r\nPUMP.ASC\r\n"
                            "PUMP.CFG\r\nPUMP.EXT\r\nPUMP.STA\r\nPUMP.XRF\r\nPUMP.XRD\r\n"
                            "COM1:19200,N,8,1\r\nPUMP.EVN\r\n");
}

TEST(Vkt8E2e, PortsAndExitToTheShell) {
    e2e::TmuxSession t;
    LayOut(t);
    t.Start("VKT8");
    ASSERT_TRUE(t.WaitFor("╡ Ladder Editor ╞")) << t.Capture();
    EXPECT_EQ(t.Row(1).substr(0, 67),
              "Login  Logout Editer  Stop  Start  Clear  Status Ports  Mnfile Quit");
    EXPECT_NE(t.Row(25).find(" NETWORK     0  NODE COUNT  0  SEGMENT  0"), std::string::npos)
        << t.Capture();

    t.Type("p");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Viewp  Addrss")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("ADDRESS=   1   BAUD= 19200   PARITY= NONE  STOP BITS 1")) << t.Capture();
    t.Keys({"Enter"});
    t.Type("a");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER PC ADDRESS :")) << t.Capture();
    t.Type("248");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("BAD ADDRESS")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("BAD ADDRESS")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Login  Logout")) << t.Capture();

    // Status while logged out, then out to the shell.
    t.Type("sss");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("NOT LOGGED IN")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("NOT LOGGED IN")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("EXIT ONLINE MODULE")) << t.Capture();
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

TEST(Vkt8E2e, ExitToTheOfflineModule) {
    e2e::TmuxSession t;
    LayOut(t);
    t.Start("VKT8");
    ASSERT_TRUE(t.WaitFor("╡ Ladder Editor ╞")) << t.Capture();
    t.Type("q");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Exit to Offline Module")) << t.Capture();
    t.Keys({"Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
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
        std::ifstream in(dir + "/ksim.trace");
        std::vector<std::string> requests;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string time, kind, hex;
            if (words >> time >> kind >> hex && kind == "RX" && hex.size() > 4)
                requests.push_back(hex.substr(0, hex.size() - 4));
        }
        return requests;
    }
    std::string dir;
    testsupport::KsimProcess process;
    bool ok = false;
};

// Login is the item highlighted at start.
void Login(e2e::TmuxSession &t) {
    t.Keys({"Enter"});
}

TEST(Vkt8E2e, LoginStatusAndCommandsAgainstKsim) {
    e2e::TmuxSession t;
    LayOut(t);
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\nPUMP.MNE\r\nPUMP.NDX\r\nLPT1:\r\nPUMP.ASC\r\n"
                            "PUMP.CFG\r\nPUMP.EXT\r\nPUMP.STA\r\nPUMP.XRF\r\nPUMP.XRD\r\n"
                            "COM1:9600,E,8,1\r\nPUMP.EVN\r\n");
    Simulator ksim(t, "--fault busy:3@sub=2");
    ASSERT_TRUE(ksim.ok) << ksim.process.Report();
    t.Start("VKT8");
    ASSERT_TRUE(t.WaitFor("╡ Ladder Editor ╞")) << t.Capture();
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
    t.Type("p");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Viewp  Addrss")) << t.Capture();
    t.Type("b");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("INVALID COMMAMD WHILE LOGIN IS ACTIVE")) << t.Capture();
    t.Keys({"Enter"});
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Login  Logout")) << t.Capture();

    // Stop refuses on a stopped controller; Start polls through KSIM's busy
    // answers and ends on a running one.
    t.Type("s");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("CONTROLLER NOT RUNNING")) << t.Capture();
    t.Keys({"Enter"});
    t.Type("s");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("START CONTROLLER")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("CONTROLLER RUNNING")) << t.Capture();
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
    t.Type("c");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("CONTROLLER NOT STOPPED")) << t.Capture();
    t.Keys({"Enter"});
    t.Type("ss"); // Status, Stop
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("STOP CONTROLLER")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("CONTROLLER STOPPED")) << t.Capture();
    t.Keys({"Space"});
    ASSERT_TRUE(t.WaitGone("CONTROLLER STOPPED")) << t.Capture();
    t.Type("c");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("CLEAR CONTROLLER")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("VKT-8 ONLINE PROGRAMMING")) << t.Capture();
    t.Keys({"Space"});
    ASSERT_TRUE(t.WaitGone("VKT-8 ONLINE PROGRAMMING")) << t.Capture();
    got = ksim.Requests();
    EXPECT_NE(std::find(got.begin(), got.end(), "017E012B"), got.end());

    t.Type("ll"); // Login, Logout
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("LOGOUT COMPLETED")) << t.Capture();
    EXPECT_EQ(ksim.Requests().back(), "017E011A");
    t.Keys({"Enter"});
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("EXIT ONLINE MODULE")) << t.Capture();
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

// A rung built on KSIM's logic: a new network, a contact on 10001 and a coil on
// 00001 in column 11, read back from the controller as it was drawn.
TEST(Vkt8E2e, BuildARungOnKsim) {
    e2e::TmuxSession t;
    LayOut(t);
    Simulator ksim(t, "--image ksim.img");
    ASSERT_TRUE(ksim.ok) << ksim.process.Report();
    t.Start("VKT8");
    ASSERT_TRUE(t.WaitFor("╡ Ladder Editor ╞")) << t.Capture();
    Login(t);
    ASSERT_TRUE(t.WaitFor("VKT-8 ONLINE PROGRAMMING")) << t.Capture();
    t.Keys({"Space"});
    ASSERT_TRUE(t.WaitGone("VKT-8 ONLINE PROGRAMMING")) << t.Capture();
    t.Type("e");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Rd/net Newnet")) << t.Capture();
    t.Type("n");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER NETWORK :")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("NETWORK     1  NODE COUNT  1  SEGMENT  1")) << t.Capture();
    t.Type("l");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Relay  Tmrctr")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Verts  Prev")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER REFERENCE :")) << t.Capture();
    t.Type("10001");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("NODE COUNT  3")) << t.Capture();
    t.Keys({"Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Tab",
            "Tab", "Tab", "Tab", "Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER REFERENCE :")) << t.Capture();
    t.Type("00001");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("NODE COUNT 14")) << t.Capture();
    // Read again from the controller: the same rung.
    const size_t sent = ksim.Requests().size();
    t.Keys({"NPage"});
    // The locate and two node reads (8 and 6).
    ASSERT_TRUE(t.WaitUntil([&] { return ksim.Requests().size() >= sent + 3; }));
    ASSERT_TRUE(t.WaitFor("NODE COUNT 14")) << t.Capture();
    EXPECT_NE(t.Row(4).find("──( )──"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(5).find("10001"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(5).find("00001"), std::string::npos) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Relay  Tmrctr")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Rd/net Newnet")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Login  Logout")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("EXIT ONLINE MODULE")) << t.Capture();
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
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

// The reference editor in a real terminal: coil 5 forced on and disabled, 40001
// set to 65535, each written on KSIM while the editor waits for keys.
TEST(Vkt8E2e, ReferenceEditorAgainstKsim) {
    e2e::TmuxSession t;
    LayOut(t);
    Simulator ksim(t, "");
    ASSERT_TRUE(ksim.ok) << ksim.process.Report();
    t.Start("VKT8");
    ASSERT_TRUE(t.WaitFor("╡ Ladder Editor ╞")) << t.Capture();
    Login(t);
    ASSERT_TRUE(t.WaitFor("VKT-8 ONLINE PROGRAMMING")) << t.Capture();
    t.Keys({"Space"});
    ASSERT_TRUE(t.WaitGone("VKT-8 ONLINE PROGRAMMING")) << t.Capture();
    t.Type("e");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Rd/net Newnet")) << t.Capture();
    t.Type("t");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("REFERENCE EDITOR")) << t.Capture();
    t.Type("r");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER REFERENCE :")) << t.Capture();
    t.Type("5");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("S  :00005│OFF E")) << t.Capture();
    t.Keys({"Right"});
    t.Type("1d");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("S  :00005│ON  D")) << t.Capture(); // read back from KSIM
    t.Keys({"Left", "Down"});
    t.Type("r");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER REFERENCE :")) << t.Capture();
    t.Type("40001");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("D  :40001│00000")) << t.Capture();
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
    t.Type("p");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("╡ Ladder Editor ╞")) << t.Capture();
    t.Type("p");
    t.Keys({"Enter", "Escape"});
    ASSERT_TRUE(t.WaitFor("EXIT ONLINE MODULE")) << t.Capture();
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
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
        t.Start("VKT8");
        ASSERT_TRUE(t.WaitFor("╡ Ladder Editor ╞")) << t.Capture();
        Login(t);
        ASSERT_TRUE(t.WaitFor(c.message)) << t.Capture();
        t.Keys({"Enter"});
        ASSERT_TRUE(t.WaitGone(c.message)) << t.Capture();
        const size_t sent = ksim.Requests().size();
        t.Type("sss");
        t.Keys({"Enter"});
        ASSERT_TRUE(t.WaitFor("NOT LOGGED IN")) << t.Capture();
        EXPECT_EQ(ksim.Requests().size(), sent);
        t.Keys({"Enter"});
        t.Keys({"Escape"});
        ASSERT_TRUE(t.WaitFor("EXIT ONLINE MODULE")) << t.Capture();
        t.Keys({"Enter"});
        EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
    }
}

} // namespace
