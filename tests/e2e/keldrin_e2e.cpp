// KELDRIN in a real terminal: the logo, the notice, then the main menu.
#include <gtest/gtest.h>

#include "tmux_session.h"

namespace {

TEST(KeldrinE2e, BannerScreensThenTheMainMenuRuns) {
    e2e::TmuxSession t;
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    t.WriteDefaultColours();
    t.CopyHelpFiles();
    t.Start("KELDRIN");
    ASSERT_TRUE(t.WaitFor("Z.A.N.")) << t.Capture();
    EXPECT_NE(t.Row(2).find("██   ██"), std::string::npos) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Version 2.09")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "KELDRIN");
    t.Keys({"F10"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
    EXPECT_NE(t.Row(5).find("PUMP"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(3).find("╡ Main Menu ╞"), std::string::npos) << t.Capture();
    t.Keys({"q", "Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

}  // namespace
