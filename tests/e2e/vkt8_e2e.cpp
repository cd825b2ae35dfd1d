// VKT8 in a real terminal: the start screen, the port menu, and both ways out
// of the exit box.
#include <gtest/gtest.h>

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
